// Views/Editor/StepCardLogic.cpp: header contents, branches, step commands and the header layout of a card.
#include "Views/Editor/StepCardLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "Views/Editor/StepSummary.h"

#include <algorithm>

namespace vantrel {

bool isLiteAdvanced(VantrelMode mode, std::string_view type) {
    return mode == VantrelMode::lite && !StepTypes::of(type).isLiteVisible;
}

bool isBreakpointOn(const Activity& step) {
    return isTruthy(step, "breakpoint");
}

const RunIssue* firstFinding(const std::vector<RunIssue>& issues, std::string_view stepId) {
    const auto found = std::find_if(issues.begin(), issues.end(),
                                    [&](const RunIssue& issue) { return issue.stepID == stepId; });
    return found == issues.end() ? nullptr : &*found;
}

std::optional<StepRunState> cardRunState(const std::optional<std::string>& runningTaskId,
                                         std::string_view taskId,
                                         const std::map<std::string, StepRunState>& states,
                                         const std::string& stepId) {
    if (!runningTaskId || *runningTaskId != taskId) return std::nullopt;
    const auto found = states.find(stepId);
    if (found == states.end()) return std::nullopt;
    return found->second;
}

RunStateIcon runStateIcon(const std::optional<StepRunState>& state) {
    if (!state) return RunStateIcon::none;
    switch (state->kind) {
    case StepRunState::Kind::running:
        return RunStateIcon::spinner;
    case StepRunState::Kind::done:
        return RunStateIcon::done;
    case StepRunState::Kind::skipped:
        return RunStateIcon::skipped;
    case StepRunState::Kind::failed:
        return RunStateIcon::failed;
    }
    return RunStateIcon::none;
}

std::string cardTitle(const Activity& step, bool liteAdvanced) {
    if (liteAdvanced) return std::string(kLiteTitle);
    std::string name = step.name();
    return name.empty() ? step.type() : name;
}

std::optional<std::string> cardSummary(const Activity& step, bool liteAdvanced) {
    if (liteAdvanced) return std::nullopt;
    std::optional<std::string> summary = StepSummary::text(step);
    if (!summary || summary->empty()) return std::nullopt;
    return summary;
}

std::string glyphHelpText(const CatalogEntry* entry, std::string_view type) {
    if (!entry) return std::string(type);
    std::string text;
    const auto add = [&](std::string_view prefix, const std::optional<std::string>& part) {
        if (!part) return;
        if (!text.empty()) text += '\n';
        text += prefix;
        text += *part;
    };
    add("", entry->description);
    add("Input: ", entry->helpInput);
    add("Output: ", entry->helpOutput);
    return text;
}

std::vector<StepBranch> keptBranches(const Activity& step, VantrelMode mode, bool expanded) {
    std::vector<StepBranch> kept;
    const StepType& row = StepTypes::of(step.type());
    const bool showEmpty = mode != VantrelMode::lite && (row.showsEmptyBranches || expanded);
    for (const StepBranch& branch : row.branches) {
        if (showEmpty || !step.children(branch.key).empty()) kept.push_back(branch);
    }
    return kept;
}

bool isMultiSelection(const std::set<std::string>& selected, std::string_view stepId) {
    return selected.size() > 1 && selected.count(std::string(stepId)) > 0;
}

std::vector<StepCommandItem> stepCommandItems(const Activity& step, const std::set<std::string>& selected) {
    const std::string id = step.id();
    std::string deleteLabel = "Delete";
    if (isMultiSelection(selected, id))
        deleteLabel = "Delete selected (" + std::to_string(selected.size()) + ")";
    return {
        {StepCommand::showTarget, "Show target"},
        {StepCommand::toggleBreakpoint, isBreakpointOn(step) ? "Remove breakpoint" : "Add breakpoint"},
        {StepCommand::groupSelected, "Group selected (Ctrl+G)", true},
        {StepCommand::duplicate, "Duplicate"},
        {StepCommand::moveUp, "Move up"},
        {StepCommand::moveDown, "Move down"},
        {StepCommand::toggleEnabled, step.enabled() ? "Disable" : "Enable"},
        {StepCommand::remove, std::move(deleteLabel), true, true},
    };
}

StepCommandEffect stepCommandEffect(StepCommand command, const Activity& step,
                                    const std::set<std::string>& selected, bool busy) {
    using Call = StepCommandEffect::Call;
    const std::string id = step.id();
    const bool multi = isMultiSelection(selected, id);
    StepCommandEffect effect;
    const auto editUnlessBusy = [&](StepEdit edit) {
        if (!busy) effect.edit = edit;
    };
    switch (command) {
    case StepCommand::showTarget:
        effect.call = Call::showTarget;
        break;
    case StepCommand::toggleBreakpoint:
        editUnlessBusy(isBreakpointOn(step) ? StepEdit::clearBreakpoint : StepEdit::setBreakpoint);
        break;
    case StepCommand::groupSelected:
        effect.call = Call::groupSelection;
        effect.selectFirst = selected.count(id) == 0;
        break;
    case StepCommand::duplicate:
        editUnlessBusy(StepEdit::duplicate);
        break;
    case StepCommand::moveUp:
        editUnlessBusy(StepEdit::moveUp);
        break;
    case StepCommand::moveDown:
        editUnlessBusy(StepEdit::moveDown);
        break;
    case StepCommand::toggleEnabled:
        if (multi) {
            effect.call = Call::setSelectionEnabled;
            effect.enable = !step.enabled();
        } else {
            editUnlessBusy(step.enabled() ? StepEdit::disable : StepEdit::enable);
        }
        break;
    case StepCommand::remove:
        if (multi) {
            effect.call = Call::deleteSelection;
        } else {
            editUnlessBusy(StepEdit::remove);
            effect.clearFocus = true;
        }
        break;
    }
    return effect;
}

void applyStepEdit(std::vector<Activity>& steps, std::string_view stepId, StepEdit edit) {
    switch (edit) {
    case StepEdit::setBreakpoint:
    case StepEdit::clearBreakpoint:
        modifyStep(steps, stepId, [&](Activity& step) {
            step.setProperty("breakpoint", JSONValue(edit == StepEdit::setBreakpoint));
        });
        return;
    case StepEdit::duplicate:
        if (const std::optional<Activity> step = findStep(steps, stepId))
            insertStepAfter(steps, step->duplicated(), stepId);
        return;
    case StepEdit::moveUp:
        moveStep(steps, stepId, -1);
        return;
    case StepEdit::moveDown:
        moveStep(steps, stepId, 1);
        return;
    case StepEdit::enable:
    case StepEdit::disable:
        modifyStep(steps, stepId, [&](Activity& step) { step.setEnabled(edit == StepEdit::enable); });
        return;
    case StepEdit::remove:
        removeStep(steps, stepId);
        return;
    }
}

StepCardLayout layoutStepCard(const StepCardHeader& header) {
    StepCardLayout layout;
    const qreal textHeight = header.titleHeight + (header.secondHeight > 0 ? 1 + header.secondHeight : 0);
    const qreal rowHeight = std::max<qreal>(24, textHeight);
    const qreal top = kCardPadding;
    const auto centred = [&](qreal x, qreal width, qreal height) {
        return QRectF(x, top + (rowHeight - height) / 2, width, height);
    };

    qreal x = kCardPadding;
    layout.handle = centred(x, 12, 12);
    x += 12 + 8;
    layout.expand = centred(x, 18, 24);
    x += 18 + 4;
    if (header.breakpoint) {
        layout.dot = centred(x, 8, 8);
        x += 8 + 6;
    }
    layout.glyph = centred(x, 24, 24);
    x += 24 + 8;
    const qreal titleLeft = x;

    qreal right = header.width - kCardPadding;
    right -= 24;
    layout.more = centred(right, 24, 24);
    right -= 8;
    if (header.runState) {
        right -= kCardSymbolSize;
        layout.runState = centred(right, kCardSymbolSize, kCardSymbolSize);
        right -= 6;
    }
    if (header.finding) {
        right -= kCardSymbolSize;
        layout.finding = centred(right, kCardSymbolSize, kCardSymbolSize);
        right -= 6;
    }
    if (header.badgeTextWidth > 0) {
        const qreal width = header.badgeTextWidth + 10;
        right -= width;
        layout.badge = centred(right, width, header.badgeTextHeight + 2);
    }
    right -= 8; // the flexible gap's least width

    const qreal titleWidth = std::max<qreal>(0, right - titleLeft);
    const qreal textTop = top + (rowHeight - textHeight) / 2;
    layout.title = QRectF(titleLeft, textTop, titleWidth, header.titleHeight);
    if (header.secondHeight > 0)
        layout.secondLine =
            QRectF(titleLeft, textTop + header.titleHeight + 1, titleWidth, header.secondHeight);
    layout.headerBottom = top + rowHeight;
    return layout;
}

} // namespace vantrel
