// Tests of the group frame's rules: title, the in-place rename and the colour grid.
#include "Views/Editor/GroupFrameLogic.h"

#include "VantrelCore/Document/VisualGroups.h"
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(GroupFrameLogicTest, ContinuedRunsSayItAfterThePlainName) {
    EXPECT_EQ(frameTitle("Login", false), "Login");
    EXPECT_EQ(frameTitle("Login", true), "Login · continued");
}

// The step of a rename in the order a person does them: start, type, then how it ends.
struct RenameCase {
    std::string name;
    bool busy;
    std::string typed;
    std::vector<bool> finishes; // the save flag of each finish call in order
    std::string stored;         // the group's name after every saved finish went through the document
};

class GroupRenameTest : public testing::TestWithParam<RenameCase> {};

TEST_P(GroupRenameTest, SavesOnceOrNotAtAll) {
    const RenameCase& c = GetParam();
    Workflow workflow =
        Workflow::decode(R"({"activities":[],"visualGroups":[{"id":"G","name":"Old","color":"#A855F7"}]})");
    GroupRename rename;
    const bool started = rename.start(workflow.group("G")->name, c.busy);
    EXPECT_EQ(started, !c.busy);
    if (started) {
        EXPECT_EQ(rename.name, "Old");
        rename.name = c.typed;
    }
    int saves = 0;
    for (bool save : c.finishes) {
        if (const std::optional<std::string> name = rename.finish(save)) {
            workflow.renameGroup("G", *name);
            ++saves;
        }
    }
    EXPECT_FALSE(rename.renaming);
    EXPECT_LE(saves, 1);
    EXPECT_EQ(workflow.group("G")->name, c.stored);
}

const RenameCase kRenameCases[] = {
    {"ReturnThenFocusLossSavesOnce", false, "  New name\t", {true, true}, "New name"},
    {"FocusLossAloneSaves", false, "Clicked away", {true}, "Clicked away"},
    {"EscThenFocusLossKeepsOld", false, "Discarded", {false, true}, "Old"},
    {"BlankKeepsOld", false, "   ", {true}, "Old"},
    {"LongNameIsCut", false, std::string(130, 'x'), {true}, std::string(120, 'x')},
    {"BusyDoesNotStart", true, "Ignored", {true}, "Old"},
};
INSTANTIATE_TEST_SUITE_P(Table, GroupRenameTest, testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return info.param.name; });

TEST(GroupFrameLogicTest, RingOnlyOnTheExactColourText) {
    EXPECT_TRUE(isRingedSwatch("#A855F7", "#A855F7"));
    EXPECT_FALSE(isRingedSwatch("#A855F7", "#a855f7"));
    EXPECT_FALSE(isRingedSwatch("#A855F7", "#8B5CF6"));
}

TEST(GroupFrameLogicTest, GridHoldsEightColumnsOfThreeRows) {
    EXPECT_EQ(colorGridSize(), QSizeF(12 + 8 * 26 + 7 * 6 + 12, 12 + 3 * 24 + 2 * 6 + 12));
    EXPECT_EQ(colorSwatchRect(0), QRectF(13, 12, 24, 24));
    EXPECT_EQ(colorSwatchRect(9), QRectF(12 + 32 + 1, 12 + 30, 24, 24));
    EXPECT_EQ(colorSwatchRect(23).right(), colorGridSize().width() - 12 - 1);
    for (std::size_t i = 0; i < VisualGroups::colors.size(); ++i)
        EXPECT_EQ(colorSwatchAt(colorSwatchRect(i).center()), i);
    EXPECT_EQ(colorSwatchAt(QPointF(12 + 26 + 3, 20)), std::nullopt) << "the gap between swatches";
}

} // namespace
} // namespace vantrel
