// Tests of the activity picker and palette, offscreen: filtering as the search is typed, starring
// shared by every picker, clicks on rows and stars, and adding from the palette over a real model.
#include "Views/Editor/ActivityPicker.h"

#include "App/ActivityCatalog.h"
#include "App/AppModelFixture.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/StepTree.h"
#include "Views/Editor/ActivityPalette.h"
#include "Views/Editor/ActivityPickerModel.h"
#include "Views/Editor/PickerLogic.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelTextField.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolTip>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// The rows the picker lists, titles in upper case as shown.
std::vector<std::string> listed(const ActivityPicker& picker) {
    std::vector<std::string> rows;
    const ActivityPickerModel& model = picker.rows();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows.push_back(index.data(ActivityPickerModel::titleRole).toBool()
                           ? index.data().toString().toStdString()
                           : index.data(ActivityPickerModel::typeRole).toString().toStdString());
    }
    return rows;
}

void clickAt(QListView& list, const QPointF& point) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, list.viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    }
}

QModelIndex rowOf(const ActivityPicker& picker, const std::string& type) {
    const ActivityPickerModel& model = picker.rows();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row).data(ActivityPickerModel::typeRole).toString().toStdString() == type)
            return model.index(row);
    return {};
}

class ActivityPickerTest : public testing::Test {
protected:
    testsupport::ViewTestKit kit;
    std::vector<std::string> picked;
    ActivityPicker::PickAction record = [this](const std::string& type) { picked.push_back(type); };
};

TEST_F(ActivityPickerTest, ListFollowsTheSearchAsItIsTyped) {
    ActivityPicker picker(kit.context(), record);
    const std::size_t all = listed(picker).size();
    EXPECT_EQ(all, ActivityCatalog::shared().all().size() + ActivityCatalog::shared().categories().size());

    auto* line = picker.searchField()->findChild<QLineEdit*>();
    line->setText(QStringLiteral("PAUSES THE RUN")); // the description of "delay"
    const std::vector<std::string> filtered = listed(picker);
    EXPECT_LT(filtered.size(), all);
    ASSERT_FALSE(filtered.empty());
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), "delay"), filtered.end());

    line->setText(QStringLiteral("no activity is called this"));
    EXPECT_TRUE(listed(picker).empty());
    line->setText(QString());
    EXPECT_EQ(listed(picker).size(), all);
}

TEST_F(ActivityPickerTest, StarringIsStoredSortedAndShownByEveryPicker) {
    ActivityPicker first(kit.context(), record);
    ActivityPicker second(kit.context(), record);
    first.resize(320, 420);
    first.show();
    first.list()->doItemsLayout();

    const QModelIndex delay = rowOf(first, "delay");
    ASSERT_TRUE(delay.isValid());
    const PickerRowLayout layout =
        layoutPickerRow(QRectF(first.list()->visualRect(delay)).adjusted(0, 0, 0, -kPickerRowGap));
    clickAt(*first.list(), layout.star.center());
    first.toggleFavorite("click");
    EXPECT_EQ(kit.settings().favoriteActivities(), "click,delay");
    EXPECT_TRUE(picked.empty()) << "a click on the star adds nothing";

    for (const ActivityPicker* picker : {&first, &second}) {
        const std::vector<std::string> rows = listed(*picker);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
                  (std::vector<std::string>{"FAVORITES", "click", "delay"}));
        EXPECT_TRUE(rowOf(*picker, "delay").data(ActivityPickerModel::favoriteRole).toBool());
    }
    testsupport::grabScreen(first, "activity-picker-favorites");
    second.toggleFavorite("delay");
    second.toggleFavorite("click");
    EXPECT_EQ(kit.settings().favoriteActivities(), "");
    EXPECT_NE(listed(first).front(), "FAVORITES");
}

TEST_F(ActivityPickerTest, ClickingARowPicksItsType) {
    ActivityPicker picker(kit.context(), record);
    picker.resize(320, 420);
    picker.show();
    picker.list()->doItemsLayout();
    const QModelIndex first = picker.rows().index(1);
    const QRect rect = picker.list()->visualRect(first);
    clickAt(*picker.list(), QPointF(rect.left() + 40, rect.center().y()));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked.front(), first.data(ActivityPickerModel::typeRole).toString().toStdString());

    clickAt(*picker.list(), picker.list()->visualRect(picker.rows().index(0)).center());
    EXPECT_EQ(picked.size(), 1u) << "a section title picks nothing";
    testsupport::grabScreen(picker, "activity-picker");
}

TEST_F(ActivityPickerTest, StarTooltipAlwaysRowHelpOnlyWithHoverHelp) {
    ActivityPicker picker(kit.context(), record);
    picker.resize(320, 420);
    picker.show();
    picker.list()->doItemsLayout();
    const QModelIndex click = rowOf(picker, "click");
    const QRectF bounds = QRectF(picker.list()->visualRect(click)).adjusted(0, 0, 0, -kPickerRowGap);
    const PickerRowLayout layout = layoutPickerRow(bounds);
    const QString help = QString::fromStdString(pickerRowHelp(*ActivityCatalog::shared().find("click")));
    ASSERT_FALSE(help.isEmpty());

    kit.context().setHoverHelp(false);
    EXPECT_EQ(picker.tooltipAt(layout.star.center().toPoint()), QStringLiteral("Add to favorites"));
    EXPECT_EQ(picker.tooltipAt(layout.name.center().toPoint()), QString());
    kit.context().setHoverHelp(true);
    EXPECT_EQ(picker.tooltipAt(layout.name.center().toPoint()), help);
    picker.toggleFavorite("click");
    const QModelIndex favorite = rowOf(picker, "click");
    const PickerRowLayout starred =
        layoutPickerRow(QRectF(picker.list()->visualRect(favorite)).adjusted(0, 0, 0, -kPickerRowGap));
    EXPECT_EQ(picker.tooltipAt(starred.star.center().toPoint()), QStringLiteral("Remove from favorites"));

    // The list asks for it as a hovering pointer would.
    QHelpEvent event(QEvent::ToolTip, starred.star.center().toPoint(),
                     picker.list()->viewport()->mapToGlobal(starred.star.center().toPoint()));
    QApplication::sendEvent(picker.list()->viewport(), &event);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Remove from favorites"));
    QToolTip::hideText();
}

TEST_F(ActivityPickerTest, EmptyCatalogShowsOnlyTheSearchField) {
    const ActivityCatalog empty;
    ActivityPicker picker(kit.context(), record, &empty);
    EXPECT_EQ(picker.rows().rowCount(), 0);
}

// The palette over a real model: a group "g" holding "a" and "b", an ungrouped "c" and a loop "l" whose
// child "x" is in "g" too.
class ActivityPaletteTest : public apptest::AppModelFixture {
protected:
    void SetUp() override {
        writeProject("P",
                     apptest::workflowJSON("P", R"(
            {"id":"a","type":"log","visualGroupId":"g"},{"id":"b","type":"log","visualGroupId":"g"},
            {"id":"c","type":"log"},
            {"id":"l","type":"loop","activities":[{"id":"x","type":"log","visualGroupId":"g"}]})",
                                           R"("visualGroups":[{"id":"g","name":"G","color":"#A855F7"}])"),
                     1'000);
        makeModel();
        taskId = idOf("P");
        context = std::make_unique<ViewContext>(settings, model->store());
        palette = std::make_unique<ActivityPalette>(*context, *model, taskId);
    }

    [[nodiscard]] const StepList& steps() const { return task(taskId).workflow.activities; }

    std::string taskId;
    std::unique_ptr<ViewContext> context;
    std::unique_ptr<ActivityPalette> palette;
};

TEST_F(ActivityPaletteTest, HeadingCountsTheWholeCatalog) {
    EXPECT_EQ(palette->heading()->countLabel()->text().toStdString(),
              std::to_string(ActivityCatalog::shared().all().size()));
    palette->picker()->searchField()->findChild<QLineEdit*>()->setText(QStringLiteral("delay"));
    EXPECT_EQ(palette->heading()->countLabel()->text().toStdString(),
              std::to_string(ActivityCatalog::shared().all().size()));
}

TEST_F(ActivityPaletteTest, AddsAfterTheSelectedStepInItsGroupAndSelectsIt) {
    model->setSelectedStepID("a");
    palette->add("delay");
    ASSERT_EQ(ids(steps()).size(), 5u);
    const Activity& added = steps()[1];
    EXPECT_EQ(added.type(), "delay");
    EXPECT_EQ(added.visualGroupId(), "g");
    EXPECT_EQ(model->selectedStepID(), added.id());
    EXPECT_EQ(model->selectedStepIDs(), std::set<std::string>{added.id()});

    // Nested: right after the selected child, in its own list.
    model->setSelectedStepID("x");
    palette->add("log");
    const StepList children = steps()[4].children("activities");
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].type(), "log");
    EXPECT_EQ(children[1].visualGroupId(), "g");
}

TEST_F(ActivityPaletteTest, UngroupedSelectionOrNoneTakesTheViewedGroup) {
    model->enterGroup("g");
    model->setSelectedStepID("c");
    palette->add("delay");
    EXPECT_EQ(steps()[3].type(), "delay");
    EXPECT_EQ(steps()[3].visualGroupId(), "g");

    model->setSelectedStepID(std::nullopt);
    palette->add("comment");
    EXPECT_EQ(steps().back().type(), "comment");
    EXPECT_EQ(steps().back().visualGroupId(), "g");
}

TEST_F(ActivityPaletteTest, AddsNothingDuringARun) {
    const std::vector<std::string> before = ids(steps());
    model->setRunState(true, taskId, "", std::nullopt);
    palette->add("delay");
    EXPECT_EQ(ids(steps()), before);
    EXPECT_EQ(model->undoDepth(taskId), 0u);
}

} // namespace
} // namespace vantrel
