// Tests of the picker's logic: favourites as stored, the locale-aware search and the sections.
#include "Views/Editor/PickerLogic.h"

#include "App/ActivityCatalog.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(PickerLogicTest, FavoritesParseDropsEmptyPieces) {
    const struct {
        std::string name;
        std::string stored;
        std::set<std::string> expected;
    } cases[] = {
        {"Empty", "", {}},
        {"Commas", ",,", {}},
        {"Sloppy", ",click,,type,", {"click", "type"}},
        {"NotTrimmed", "click, type", {"click", " type"}},
        {"Repeated", "delay,delay", {"delay"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseFavorites(c.stored), c.expected);
    }
}

TEST(PickerLogicTest, TogglingStoresTheSortedList) {
    const struct {
        std::string name;
        std::string stored;
        std::vector<std::string> clicks;
        std::string expected;
    } cases[] = {
        {"ClickThenDelay", "", {"click", "delay"}, "click,delay"},
        {"DelayThenClick", "", {"delay", "click"}, "click,delay"},
        {"StarAndUnstarBoth", "", {"click", "delay", "click", "delay"}, ""},
        {"SloppyStoredRewrittenClean", ",type,,click,", {"delay"}, "click,delay,type"},
        {"UnstarFromSloppy", ",type,,click,", {"type"}, "click"},
        {"ByteOrder", "", {"b", "B", "a"}, "B,a,b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stored = c.stored;
        for (const std::string& type : c.clicks)
            stored = toggledFavorites(stored, type);
        EXPECT_EQ(stored, c.expected);
    }
}

const char* const kCatalogJSON = R"([
  {"type":"click","name":"Click","icon":"MousePointer2","color":"#111111","category":"Desktop","categoryOrder":1,
   "description":"Click a button","helpInput":"An element","helpOutput":"Nothing"},
  {"type":"type","name":"Type text","icon":"Keyboard","color":"#111111","category":"Desktop","categoryOrder":1},
  {"type":"delay","name":"Wait","icon":"Timer","color":"#222222","category":"Control Flow","categoryOrder":0,
   "description":"Pause the run"},
  {"type":"write_file","name":"Écrire fichier","icon":"File","color":"#333333","category":"Files","categoryOrder":2,
   "helpInput":"click"},
  {"type":"dizin","name":"Dizin aç","icon":"Globe","color":"#333333","category":"Files","categoryOrder":2}
])";

std::vector<std::string> shown(const std::vector<PickerSection>& sections) {
    std::vector<std::string> result;
    for (const PickerSection& section : sections) {
        std::string line = section.title + ":";
        for (const CatalogEntry* entry : section.entries)
            line += " " + entry->type;
        result.push_back(line);
    }
    return result;
}

TEST(PickerLogicTest, SectionsFollowFavoritesAndSearch) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(kCatalogJSON);
    ASSERT_EQ(catalog.all().size(), 5u);
    const icu::Locale english("en_US");
    const struct {
        std::string name;
        std::set<std::string> favorites;
        std::string search;
        std::vector<std::string> expected;
    } cases[] = {
        {"AllInCategoryOrder",
         {},
         "",
         {"Control Flow: delay", "Desktop: click type", "Files: write_file dizin"}},
        {"FavoritesFirstInCatalogOrderAndAgainInCategory",
         {"delay", "click", "missing"},
         "",
         {"Favorites: click delay", "Control Flow: delay", "Desktop: click type", "Files: write_file dizin"}},
        {"NameCaseInsensitive", {}, "TYPE", {"Desktop: type"}},
        {"CategoryMatchShowsWholeCategoryAndItsFavorites",
         {"click", "delay"},
         "desk",
         {"Favorites: click", "Desktop: click type"}},
        {"Description", {}, "pause", {"Control Flow: delay"}},
        {"TypeAndHelpNotSearched", {}, "write_", {}},
        {"HelpInputNotSearched", {}, "element", {}},
        {"AccentedCaseFolded", {}, "ÉCRIRE", {"Files: write_file"}},
        {"NothingMatches", {"click"}, "zzz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(pickerSections(catalog, c.favorites, PickerSearch(c.search, english))), c.expected);
    }
}

TEST(PickerLogicTest, SearchFollowsTheLocalesCaseRules) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(kCatalogJSON);
    const CatalogEntry& dizin = *catalog.find("dizin");
    // Under Turkish rules the capital dotted İ lowers to "i" and the capital I to the dotless "ı";
    // elsewhere I lowers to "i" and İ to "i" with a combining dot.
    EXPECT_TRUE(PickerSearch("DİZİN", icu::Locale("tr_TR")).matches(dizin));
    EXPECT_FALSE(PickerSearch("DIZIN", icu::Locale("tr_TR")).matches(dizin));
    EXPECT_TRUE(PickerSearch("DIZIN", icu::Locale("en_US")).matches(dizin));
    EXPECT_FALSE(PickerSearch("DİZİN", icu::Locale("en_US")).matches(dizin));
}

TEST(PickerLogicTest, EmptyCatalogHasNoSections) {
    EXPECT_TRUE(pickerSections(ActivityCatalog(), {"click"}, PickerSearch("")).empty());
}

TEST(PickerLogicTest, RowHelpSkipsWhatIsAbsent) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(kCatalogJSON);
    EXPECT_EQ(pickerRowHelp(*catalog.find("click")), "Click a button\nInput: An element\nOutput: Nothing");
    EXPECT_EQ(pickerRowHelp(*catalog.find("write_file")), "Input: click");
    EXPECT_EQ(pickerRowHelp(*catalog.find("type")), "");
}

} // namespace
} // namespace vantrel
