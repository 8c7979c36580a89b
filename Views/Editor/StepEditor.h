// Views/Editor/StepEditor.h: the form in which the user edits one step.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "Views/Editor/StepEditorLogic.h"
#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vantrel {

class ActivityCatalog;
class AppModel;

/// The step editor: the name row, the rows of the step's type (`stepEditorRows`) and the
/// continue-on-error checkbox, shown by the inspector for the selected step and by an expanded step
/// card. It validates and stores nothing itself: each edit in one of its controls hands the host a
/// `StepPatch` of the keys that control sets, and the host applies it to the stored step
/// (`StepEditor::modelWriter` does both through `AppModel::update`).
///
/// Made once per step; the host calls `setStep` with the stored copy whenever the model publishes a
/// change. The form then refreshes each control in place, leaving alone a control that already shows
/// what is stored (so the cursor of a field being typed in stays), and is rebuilt only when the set of
/// rows changes (a clipboard step switching between "Save to variable" and "Text", a target picked).
/// Text rows write on every change of their text; the model merges a burst of edits into one undo step.
/// Hosts disable the whole editor (`setEnabled(false)`) while the model is busy.
///
/// Each control carries its binding's key as its object name ("name", "clickType", "x", ...); the pick
/// button is "pickTarget" and the element description "elementDescription".
///
/// Thread: GUI thread.
class StepEditor : public QWidget {
    Q_OBJECT

public:
    /// Receives the id of the edited step and the patch of one edit.
    using ChangeAction = std::function<void(const std::string& stepId, const StepPatch& patch)>;
    /// Starts target picking for the step; the host writes the picked target into the step.
    using PickAction = std::function<void()>;

    /// A form over `step`. Without `onPickTarget` the form has no pick button. The catalog (whose field
    /// schemas give the generic rows) must outlive the editor.
    StepEditor(const Activity& step, const Palette& palette, ChangeAction onChange,
               PickAction onPickTarget = {}, const ActivityCatalog* catalog = nullptr,
               QWidget* parent = nullptr);
    ~StepEditor() override;

    /// The change action that applies each patch to the step's current copy in the project, through
    /// `AppModel::update` (undo and save included); it does nothing while the model is busy. The model
    /// must outlive the action.
    [[nodiscard]] static ChangeAction modelWriter(AppModel& model, std::string taskId);

    [[nodiscard]] const Activity& step() const { return m_step; }
    [[nodiscard]] std::string stepId() const { return m_step.id(); }
    /// The rows the form shows now.
    [[nodiscard]] const std::vector<EditorRow>& rows() const { return m_rows; }
    /// How many times the form has been built (once at first, then once per change of the rows).
    [[nodiscard]] int formBuilds() const { return m_builds; }

    /// Shows the stored copy of the step: refreshes the controls in place, or rebuilds the form when the
    /// copy has other rows.
    void setStep(const Activity& step);
    /// Recolours the form in place: its controls, their focus and the text being typed stay.
    void setViewPalette(const Palette& palette);

private:
    struct Control;

    void buildForm();
    void refresh();
    void write(const StepPatch& patch);
    void addRow(QVBoxLayout& layout, const EditorRow& row);

    Activity m_step;
    Palette m_palette;
    ChangeAction m_onChange;
    PickAction m_onPickTarget;
    const ActivityCatalog& m_catalog;
    std::vector<EditorRow> m_rows;
    QVBoxLayout* m_outer;
    QWidget* m_form = nullptr;
    std::vector<Control> m_controls;
    int m_builds = 0;
};

} // namespace vantrel
