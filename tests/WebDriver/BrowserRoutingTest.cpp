// tests/WebDriver/BrowserRoutingTest.cpp: which steps inside Open Browser the browser runs.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct RouteCase {
    std::string name;
    std::string step; // JSON object text
    bool browser;
};

const RouteCase kRouteCases[] = {
    // Always the browser's, whatever the step says.
    {"NavigateURL", R"({"type":"navigate_url"})", true},
    {"BrowserActionWithDesktopEngine",
     R"({"type":"browser_action","properties":{"selectorEngine":"desktop"}})", true},
    {"FindElements", R"({"type":"find_elements","properties":{"selector":"ax:x"}})", true},
    {"ExtractTable", R"({"type":"extract_table"})", true},
    {"UploadFile", R"({"type":"upload_file"})", true},
    {"WaitDownload", R"({"type":"wait_download"})", true},
    // Never the browser's.
    {"OpenApplication", R"({"type":"open_application","properties":{"selectorEngine":"browser"}})", false},
    {"OpenBrowser", R"({"type":"open_browser"})", false},
    {"Delay", R"({"type":"delay"})", false},
    {"DragDrop", R"({"type":"drag_drop","properties":{"selectorEngine":"browser"}})", false},
    {"TypeNameInCapitals", R"({"type":"Click","properties":{"selector":"#a"}})", false},
    {"Unknown", R"({"type":"double_click"})", false},
    // Candidates without any selector go to the browser.
    {"ClickBare", R"({"type":"click"})", true},
    {"TypeBare", R"({"type":"type","properties":{"text":"hello"}})", true},
    {"EveryCandidate_set_value", R"({"type":"set_value"})", true},
    {"EveryCandidate_set_checked", R"({"type":"set_checked"})", true},
    {"EveryCandidate_select_item", R"({"type":"select_item"})", true},
    {"EveryCandidate_hover", R"({"type":"hover"})", true},
    {"EveryCandidate_scroll", R"({"type":"scroll"})", true},
    {"EveryCandidate_wait_element", R"({"type":"wait_element"})", true},
    {"EveryCandidate_get_element", R"({"type":"get_element"})", true},
    // Engines.
    {"EngineBrowserWinsOverADesktopSelector",
     R"({"type":"click","properties":{"selectorEngine":"browser","selector":"ax:Button"}})", true},
    {"EngineBrowserWinsOverSelectorParts",
     R"({"type":"click","properties":{"selectorEngine":"browser","selectorParts":[{"a":1}]}})", true},
    {"EngineSelector", R"({"type":"click","properties":{"selectorEngine":"selector","selector":"#a"}})",
     true},
    {"EngineAuto", R"({"type":"click","properties":{"selectorEngine":"auto","selector":"#a"}})", true},
    {"EngineNullCountsAsAuto", R"({"type":"click","properties":{"selectorEngine":null,"selector":"#a"}})",
     true},
    {"EngineOCR", R"({"type":"click","properties":{"selectorEngine":"ocr","selector":"#a"}})", false},
    {"EngineInCapitals", R"({"type":"click","properties":{"selectorEngine":"Browser","selector":"#a"}})",
     false},
    {"EngineNumber", R"({"type":"click","properties":{"selectorEngine":5}})", false},
    {"EngineAtTheTopLevel", R"({"type":"click","selectorEngine":"ocr"})", false},
    // Recorded desktop selectors.
    {"DesktopPrefixInCapitals", R"({"type":"click","properties":{"selector":"AX:Button"}})", false},
    {"UIAPrefix", R"({"type":"hover","properties":{"selector":"uia:Name=OK"}})", false},
    {"PrefixNotAtTheStart", R"({"type":"click","properties":{"selector":"div[ax:x]"}})", true},
    {"SelectorPartsCarryTheDesktop",
     R"({"type":"click","properties":{"selector":"#a","selectorParts":[{"role":"AXButton"}]}})", false},
    {"EmptySelectorParts", R"({"type":"click","properties":{"selector":"#a","selectorParts":[]}})", true},
    {"SelectorPartsNotAnArray", R"({"type":"click","properties":{"selectorParts":"x"}})", true},
    // Hotkeys: only the desktop markers, anywhere in the keys.
    {"HotkeyMarkerInCapitals", R"({"type":"hotkey","properties":{"keys":"CMD+TAB"}})", false},
    {"HotkeyLongCommandName", R"({"type":"hotkey","properties":{"keys":"command+tab"}})", true},
    {"HotkeyNewTab", R"({"type":"hotkey","properties":{"keys":"cmd+t"}})", true},
    {"HotkeyAltTab", R"({"type":"hotkey","properties":{"keys":"alt+tab"}})", false},
    {"HotkeySpotlight", R"({"type":"hotkey","properties":{"keys":"cmd+space"}})", false},
    {"HotkeyWinInsideAWord", R"({"type":"hotkey","properties":{"keys":"ctrl+window"}})", false},
    {"HotkeyWithoutKeys", R"({"type":"hotkey"})", true},
    {"HotkeyBrowserEngineStillMarker",
     R"({"type":"hotkey","properties":{"keys":"win","selectorEngine":"browser"}})", false},
    // Reading text: the source decides first.
    {"ReadTextFromElement", R"({"type":"read_text","properties":{"source":"element","selector":"#a"}})",
     true},
    {"ReadTextFromScreen", R"({"type":"read_text","properties":{"source":"screen","selector":"#a"}})", false},
    {"ReadTextSourceInCapitals", R"({"type":"read_text","properties":{"source":"Element"}})", false},
    {"ReadTextWithoutSource", R"({"type":"read_text","properties":{"selector":"ax:Text"}})", false},
    {"ReadTextWithoutSourceCSS", R"({"type":"read_text","properties":{"selector":"#a"}})", true},
    {"ReadTextSourceNull", R"({"type":"read_text","properties":{"source":null}})", true},
};

class BrowserRoutingTest : public testing::TestWithParam<RouteCase> {};

TEST_P(BrowserRoutingTest, DecidesByTypeAndProperties) {
    const Activity step(*JSONValue::parse(GetParam().step).asObject());
    EXPECT_EQ(WebDriverSession::isBrowserTarget(step), GetParam().browser);
}

INSTANTIATE_TEST_SUITE_P(Table, BrowserRoutingTest, testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel
