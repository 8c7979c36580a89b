// tests/Views/StepListViewFixture.h: an application model over a private data folder, a view context
// on its store, one project and a step list over it that follows the project as the workflow pane
// would; and the pointer and drag events the tests send to cards.
#pragma once

#include "App/AppModel.h"
#include "App/AppTestHome.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ManualClock.h"
#include "VantrelCore/Document/Workflow.h"
#include "Views/Editor/StepCard.h"
#include "Views/Editor/StepListView.h"
#include "Views/Shell/ViewContext.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::viewtest {

class StepListViewFixture : public testing::Test {
protected:
    /// Stores the workflow as the one project, opens it in the given workspace and shows its top level
    /// (or the group `level`) in a 600-wide list.
    void open(std::string_view workflowJSON, VantrelMode mode = VantrelMode::pro,
              std::optional<std::string> level = std::nullopt) {
        const std::optional<VantrelTask> task = model->store().create(Workflow::decode(workflowJSON));
        ASSERT_TRUE(task.has_value());
        taskId = task->id;
        model->open(taskId);
        model->setMode(mode);
        list = std::make_unique<StepListView>(*model, *context, taskId, level);
        list->resize(600, 400);
        refresh();
        QObject::connect(&model->store(), &TaskStore::tasksChanged, list.get(), [this] { refresh(); });
        list->show();
    }

    /// Gives the list the steps of its level again, as the workflow pane does after every change.
    void refresh() {
        const Workflow& flow = workflow();
        std::vector<Activity> steps;
        if (list->level()) {
            const std::vector<Activity> scope = flow.scope(*list->level());
            for (const Activity& step : scope)
                if (flow.belongs(step, *list->level())) steps.push_back(step);
        } else {
            steps = flow.activities;
        }
        list->setSteps(steps, issues);
    }

    /// Lets the list lay itself out at 600 wide, as the window would before the user points at it.
    void settle() const {
        QApplication::processEvents();
        list->resize(600, list->sizeHint().height());
        QApplication::processEvents();
    }

    [[nodiscard]] const Workflow& workflow() const {
        for (const VantrelTask& task : model->store().tasks())
            if (task.id == taskId) return task.workflow;
        throw std::runtime_error("no project");
    }

    [[nodiscard]] StepCard& card(const std::string& id) const {
        settle();
        StepCard* found = list->cardOf(id);
        if (!found) throw std::runtime_error("no card " + id);
        return *found;
    }

    static std::vector<std::string> ids(const std::vector<Activity>& steps) {
        std::vector<std::string> result;
        for (const Activity& step : steps)
            result.push_back(step.id());
        return result;
    }

    /// A press and a release of the left button at the point, with the modifiers held.
    static void click(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF global = widget.mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(&widget, &release);
    }

    static void doubleClick(QWidget& widget, QPointF at) {
        const QPointF global = widget.mapToGlobal(at);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    /// A point on the card's title.
    static QPointF titlePoint(const StepCard& card) { return card.headerLayout().title.center(); }

    static std::unique_ptr<QMimeData> textPayload(const std::string& text) {
        auto payload = std::make_unique<QMimeData>();
        payload->setText(QString::fromStdString(text));
        return payload;
    }

    // Drag events go straight to the card: QApplication would hand them to the target of a real drag,
    // which these offscreen tests do not start (the desktop test drags for real).

    /// A drag carrying the text entering the card; gives whether the card took it.
    static bool dragEnter(StepCard& card, const QMimeData& payload) {
        QDragEnterEvent event(QPoint(20, 10), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        static_cast<QObject&>(card).event(&event);
        return event.isAccepted();
    }

    static void dragLeave(StepCard& card) {
        QDragLeaveEvent event;
        static_cast<QObject&>(card).event(&event);
    }

    /// Drops the payload on the card; gives whether the drop was accepted.
    static bool drop(StepCard& card, const QMimeData& payload) {
        QDropEvent event(QPointF(20, 10), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        static_cast<QObject&>(card).event(&event);
        return event.isAccepted();
    }

    apptest::AppTestHome home;
    Settings settings{home.settingsStore()};
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    testsupport::ManualClock clock;
    std::unique_ptr<AppModel> model = std::make_unique<AppModel>(
        settings, ui, desktop,
        std::make_unique<TaskStore>(home / "Tasks", QStringLiteral("/nonexistent-examples")),
        clock.function());
    std::unique_ptr<ViewContext> context = std::make_unique<ViewContext>(settings, model->store());
    std::vector<RunIssue> issues;
    std::string taskId;
    std::unique_ptr<StepListView> list;
};

} // namespace vantrel::viewtest
