// Views/Shell/HomeHeader.h: the header above the home screen.
#pragma once

#include <QtWidgets/QWidget>

namespace vantrel {

class AppModel;
class IconButton;
class ReadinessPill;
class ViewContext;

/// A 64-high row: the logo (36), "Orvo Vantrel" (16, semibold), "Attended automation" (12, muted), a
/// flexible space, the readiness pill, the theme and hover-help buttons and the Settings button; on the
/// surface colour with a border rule along the bottom. GUI thread.
class HomeHeader : public QWidget {
    Q_OBJECT

public:
    HomeHeader(AppModel& model, ViewContext& context, QWidget* parent = nullptr);
    [[nodiscard]] ReadinessPill* pill() const { return m_pill; }
    [[nodiscard]] IconButton* settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ViewContext& m_context;
    ReadinessPill* m_pill;
    IconButton* m_settings;
};

} // namespace vantrel
