// Tests of the icon tables: catalog icon names to vendored files, the views' symbols, and the glyph's
// look and geometry.
#include "Widgets/Icons/IconLogic.h"

#include "App/ActivityCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// The catalog the application ships names only icons of the glyph's table, so no shipped activity
// falls back to the puzzle piece.
TEST(IconLogicTest, EveryIconOfTheShippedCatalogIsInTheTable) {
    const std::vector<std::string_view>& names = iconTableNames();
    ASSERT_FALSE(ActivityCatalog::shared().all().empty());
    for (const CatalogEntry& entry : ActivityCatalog::shared().all()) {
        SCOPED_TRACE(entry.type);
        EXPECT_NE(std::find(names.begin(), names.end(), entry.icon), names.end()) << entry.icon;
    }
}

TEST(IconLogicTest, KebabCaseSplitsWordsAndNumbers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MousePointer2", "mouse-pointer-2"},
        {"XCircle", "x-circle"},
        {"Rows3", "rows-3"},
        {"TableCellsMerge", "table-cells-merge"},
        {"ListX", "list-x"},
        {"Globe2", "globe-2"},
        {"Code", "code"},
        {"KeySquare", "key-square"},
        {"FileJson", "file-json"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kebabCase(name), expected);
    }
}

TEST(IconLogicTest, TableNamesMapToTheirFiles) {
    EXPECT_EQ(iconTableNames().size(), 93u);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MousePointer2", "mouse-pointer-2.svg"},
        {"XCircle", "x-circle.svg"},
        {"Chrome", "compass.svg"},
        {"Code", "code.svg"},
        {"Trash2", "trash-2.svg"},
        {"History", "history.svg"},
        // Outside the table: exact and case-sensitive, the empty name included.
        {"code", "puzzle.svg"},
        {"", "puzzle.svg"},
        {"Puzzle", "puzzle.svg"},
        {"MousePointer", "puzzle.svg"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(iconFileForName(name), file);
    }
}

TEST(IconLogicTest, ViewSymbolsMapToLucideFiles) {
    const std::vector<std::pair<std::string, IconFile>> cases = {
        {"plus", {"plus.svg"}},
        {"ellipsis", {"ellipsis-vertical.svg"}},
        {"xmark.octagon.fill", {"octagon-x.svg"}},
        {"stop.fill", {"square.svg"}},
        {"star", {"star.svg", false}},
        {"star.fill", {"star.svg", true}},
        {"arrow.uturn.backward", {"undo-2.svg"}},
        {"exclamationmark.triangle.fill", {"triangle-alert.svg"}},
        {"character.cursor.ibeam", {"text-cursor-input.svg"}},
        {"timer", {"timer.svg"}},
    };
    for (const auto& [symbol, icon] : cases) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(iconForSymbol(symbol), icon);
    }
    EXPECT_EQ(iconForSymbol("puzzlepiece.extension"), std::nullopt);
    EXPECT_EQ(viewSymbolNames().size(), 39u);
}

TEST(IconLogicTest, AllFilesListsEachFileOnce) {
    const std::vector<std::string> files = allIconFiles();
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    EXPECT_EQ(std::adjacent_find(files.begin(), files.end()), files.end());
    for (const std::string file : {"puzzle.svg", "code.svg", "compass.svg", "ellipsis-vertical.svg"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
    }
}

TEST(IconLogicTest, GlyphLookFallsBackForUnknownTypesAndColours) {
    // A type the catalog lacks: the "Code" icon in AD5CD6.
    const GlyphLook missing = glyphLook(std::nullopt, std::nullopt);
    EXPECT_EQ(missing.icon.file, "code.svg");
    EXPECT_EQ(missing.color, QColor(0xAD, 0x5C, 0xD6));

    const GlyphLook entry = glyphLook("MousePointerClick", "#3B82F6");
    EXPECT_EQ(entry.icon.file, "mouse-pointer-click.svg");
    EXPECT_EQ(entry.color, QColor(0x3B, 0x82, 0xF6));

    // An icon outside the table and a colour that does not read.
    const GlyphLook odd = glyphLook("code", "blue");
    EXPECT_EQ(odd.icon.file, "puzzle.svg");
    EXPECT_EQ(odd.color, QColor(0xAD, 0x5C, 0xD6));
}

TEST(IconLogicTest, GlyphSymbolIsFiftyFivePercentCentred) {
    const GlyphLayout layout = layoutGlyph(40);
    EXPECT_EQ(layout.tile, QRectF(0, 0, 40, 40));
    EXPECT_DOUBLE_EQ(layout.symbol.width(), 22);
    EXPECT_DOUBLE_EQ(layout.symbol.height(), 22);
    EXPECT_EQ(layout.symbol.center(), layout.tile.center());
    EXPECT_EQ(layout.radius, 5);
}

} // namespace
} // namespace vantrel
