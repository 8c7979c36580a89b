// Views/Editor/StepCardLogic.h: the pure rules of a step card: what its header shows, which branches it
// keeps, its step commands and what each does, and where the parts of its header go.
#pragma once

#include "App/VantrelMode.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/StepTypes.h"

#include <QtCore/QRectF>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct CatalogEntry;

/// The second line of a reduced card in the Lite workspace.
inline constexpr std::string_view kLiteNote = "Included in run · Edit in Advanced";
/// The title of a reduced card in the Lite workspace.
inline constexpr std::string_view kLiteTitle = "Advanced steps";

/// True in the Lite workspace for a step whose type Lite does not edit (`StepType::isLiteVisible` is
/// off); false in every other mode.
[[nodiscard]] bool isLiteAdvanced(VantrelMode mode, std::string_view type);
/// The step's "breakpoint" property (properties first, then the top level) reads as true; absent or
/// unreadable is off.
[[nodiscard]] bool isBreakpointOn(const Activity& step);
/// The first finding of the step in the task's list, or null.
[[nodiscard]] const RunIssue* firstFinding(const std::vector<RunIssue>& issues, std::string_view stepId);
/// The step's state in the current run, shown only on the cards of the running project.
[[nodiscard]] std::optional<StepRunState> cardRunState(const std::optional<std::string>& runningTaskId,
                                                       std::string_view taskId,
                                                       const std::map<std::string, StepRunState>& states,
                                                       const std::string& stepId);

/// The icon of a run state: nothing, a small spinner, or a symbol.
enum class RunStateIcon { none, spinner, done, skipped, failed };
[[nodiscard]] RunStateIcon runStateIcon(const std::optional<StepRunState>& state);

/// The card's title: "Advanced steps" for a reduced card, else the step's name, or its type when the
/// name is empty.
[[nodiscard]] std::string cardTitle(const Activity& step, bool liteAdvanced);
/// The summary line: the step summary when it is not empty and the card is not reduced; else none.
[[nodiscard]] std::optional<std::string> cardSummary(const Activity& step, bool liteAdvanced);
/// The hover help of the glyph: the step's type when the catalog lacks it; else the entry's
/// description, "Input: " and its input help, "Output: " and its output help, those present joined by
/// line feeds.
[[nodiscard]] std::string glyphHelpText(const CatalogEntry* entry, std::string_view type);

/// The branches a container card draws, in the type's order (`StepType::branches`): those with steps;
/// an empty one only outside Lite and then only for a type with `StepType::showsEmptyBranches` or an
/// expanded card. A reduced card draws none (the caller does not ask).
[[nodiscard]] std::vector<StepBranch> keptBranches(const Activity& step, VantrelMode mode, bool expanded);

/// The commands of a card's more menu and context menu.
enum class StepCommand {
    showTarget,
    toggleBreakpoint,
    groupSelected,
    duplicate,
    moveUp,
    moveDown,
    toggleEnabled,
    remove
};

/// One menu entry: its command, its text, whether a divider comes before it and whether it destroys.
struct StepCommandItem {
    StepCommand command = StepCommand::showTarget;
    std::string label;
    bool dividerBefore = false;
    bool destructive = false;
    friend bool operator==(const StepCommandItem&, const StepCommandItem&) = default;
};

/// More than one step is selected and the step is among them.
[[nodiscard]] bool isMultiSelection(const std::set<std::string>& selected, std::string_view stepId);
/// The eight entries for the step, in menu order, worded for its breakpoint, its enabled flag and the
/// selection ("Delete selected (2)" with a multi-selection). None is ever disabled.
[[nodiscard]] std::vector<StepCommandItem> stepCommandItems(const Activity& step,
                                                            const std::set<std::string>& selected);

/// A change of one step, made by one model update that finds the step by id anywhere in the tree.
enum class StepEdit { setBreakpoint, clearBreakpoint, duplicate, moveUp, moveDown, enable, disable, remove };

/// What a command does: a model call, a step edit, or both for delete (the edit, then unfocusing the
/// step). Refused while busy, a single-step edit is left out silently.
struct StepCommandEffect {
    enum class Call { none, showTarget, groupSelection, setSelectionEnabled, deleteSelection };
    Call call = Call::none;
    /// Before `groupSelection`: select the step alone, as a click does, since it is not selected.
    bool selectFirst = false;
    /// The argument of `setSelectionEnabled`.
    bool enable = false;
    std::optional<StepEdit> edit;
    /// After a single delete, refused or not: the focused step becomes none when it is this step.
    bool clearFocus = false;
    friend bool operator==(const StepCommandEffect&, const StepCommandEffect&) = default;
};

[[nodiscard]] StepCommandEffect stepCommandEffect(StepCommand command, const Activity& step,
                                                  const std::set<std::string>& selected, bool busy);
/// Applies the edit to the step with the id wherever it lies; a move past either end of its list and an
/// unknown id change nothing.
void applyStepEdit(std::vector<Activity>& steps, std::string_view stepId, StepEdit edit);

/// What the header of a card shows, measured by the caller from its fonts.
struct StepCardHeader {
    qreal width = 0;        ///< the card's width
    qreal titleHeight = 0;  ///< one line of the title font
    qreal secondHeight = 0; ///< one line of the summary or Lite note; 0 when the card has none
    bool breakpoint = false;
    qreal badgeTextWidth = 0; ///< the "Windows" text's width; 0 when the step has no platform badge
    qreal badgeTextHeight = 0;
    bool finding = false;
    bool runState = false;
};

/// Where the header's parts go, in card coordinates. Absent parts have empty rectangles.
struct StepCardLayout {
    QRectF handle, expand, dot, glyph, title, secondLine, badge, finding, runState, more;
    /// The bottom of the header row; the card's other parts start 6 below it.
    qreal headerBottom = 0;
};

/// The card's padding on every side.
inline constexpr qreal kCardPadding = 8;
/// The size of the finding, run-state and menu symbols.
inline constexpr qreal kCardSymbolSize = 13;

/// Lays out the header row of a card: handle, expand button, breakpoint dot, glyph and title block on
/// the left, then a flexible gap of at least 8, then badge, finding icon, run-state icon and the more
/// button on the right, each with its padding, all centred on the row. The title block takes what the
/// other parts leave.
[[nodiscard]] StepCardLayout layoutStepCard(const StepCardHeader& header);

} // namespace vantrel
