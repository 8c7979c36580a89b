// Views/Editor/StepListInternal.h: what a step list shares with its nested lists, frames and cards.
// Only the step list, the group frame and the step card include it.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "Views/Editor/StepListLogic.h"

#include <QtGui/QFont>

#include <set>
#include <string>
#include <vector>

namespace vantrel {

class ActivityCatalog;
class AppModel;
class ViewContext;
struct VantrelTask;
struct Workflow;

/// The state of one step list tree, owned by its top list and read by every nested list, frame and card
/// below it. GUI thread.
struct StepListShared {
    StepListShared(AppModel& model, ViewContext& context, std::string taskId);

    AppModel& model;
    ViewContext& context;
    const ActivityCatalog& catalog;
    /// The project shown; every lookup and edit goes to its stored workflow.
    std::string taskId;
    /// The validation findings of the whole task.
    std::vector<RunIssue> issues;
    /// The cards whose step editor is open; shared by every nested list and kept across levels.
    std::set<std::string> expanded;
    /// The groups of the workflow as last shown.
    GroupIndex groups;

    /// The stored task, or null once it is gone.
    [[nodiscard]] const VantrelTask* task() const;
    /// Reads the groups of the stored workflow again.
    void refreshGroups();
};

/// The fonts the cards and frames measure and paint with, made once.
struct StepListFonts {
    QFont title;   ///< card title, 12 medium
    QFont summary; ///< card summary, 12
    QFont note;    ///< Lite note and failure message, 11
    QFont badge;   ///< platform badge, 9 medium
    QFont branch;  ///< branch labels, 10 semibold
    QFont frame;   ///< group title and name field, 13 medium
    qreal titleHeight = 0;
    qreal summaryHeight = 0;
    qreal noteHeight = 0;
    qreal badgeHeight = 0;
    qreal badgeTextWidth = 0; ///< "Windows" in the badge font

    [[nodiscard]] static const StepListFonts& shared();
};

} // namespace vantrel
