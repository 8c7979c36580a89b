// Views/Editor/ActivityPalette.h: the Advanced workspace's column of activities to add.
#pragma once

#include <QtWidgets/QWidget>

#include <string>

namespace vantrel {

class ActivityCatalog;
class ActivityPicker;
class AppModel;
class PanelHeading;
class ViewContext;

/// The heading "Activities" with the number of catalog entries, over an activity picker whose pick
/// adds a step of the picked type to the project (`add`). Padded 12, on the palette's background.
///
/// Thread: GUI thread.
class ActivityPalette : public QWidget {
    Q_OBJECT

public:
    /// A palette for the project with the task id. The catalog is the shared one when none is given; it
    /// and the model must outlive the palette.
    ActivityPalette(ViewContext& context, AppModel& model, std::string taskId,
                    const ActivityCatalog* catalog = nullptr, QWidget* parent = nullptr);

    /// Adds a new step of the type after the selected step, in its group (`addStepAtSelection`), and
    /// selects it. Nothing while the model is busy.
    void add(const std::string& type);

    [[nodiscard]] PanelHeading* heading() const { return m_heading; }
    [[nodiscard]] ActivityPicker* picker() const { return m_picker; }

private:
    void applyPalette();

    ViewContext& m_context;
    AppModel& m_model;
    std::string m_taskId;
    const ActivityCatalog& m_catalog;
    PanelHeading* m_heading;
    ActivityPicker* m_picker;
};

} // namespace vantrel
