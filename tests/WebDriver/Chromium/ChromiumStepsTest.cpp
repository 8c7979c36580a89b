// tests/WebDriver/Chromium/ChromiumStepsTest.cpp: every browser step type through the dispatcher against
// headless Chromium on a fixture site served on 127.0.0.1: waits that retry, failures that never do,
// frames, tabs, history, scrolling, shortcuts, uploads, downloads, element lists and tables.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/BrowserSteps.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/Chromium/ChromiumTestSupport.h"
#include "WebDriver/WebDriverTestSupport.h"
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kFormPage = R"html(<!DOCTYPE html>
<html><head><title>Form</title></head><body>
<input id="name" type="text">
<input id="pw" type="password" value="hunter2">
<input id="off" type="text" disabled value="fixed">
<input id="later" type="text" disabled>
<input id="box" type="checkbox">
<input id="radio" type="radio" name="r">
<select id="pick"><option value="a">Apple</option><option value="b">Banana</option>
<option value="b">Berry</option><option value="c">Apple</option><option value="x">Cherry</option></select>
<button id="go" onclick="note('click')" ondblclick="note('double')"
 oncontextmenu="note('right'); return false;">Go</button>
<button id="offbtn" disabled onclick="note('off')">Off</button>
<button id="arm" onclick="arm()">Arm</button>
<div id="hover" onmouseover="note('hover')">Hover here</div>
<p class="twin">one</p><p class="twin">two</p>
<p id="hiddenP" style="display:none">not shown</p>
<p id="shows" style="display:none">shown later</p>
<input id="keys" type="text" onkeydown="note('key ' + event.key + (event.ctrlKey ? ' ctrl' : ''))">
<input id="file" type="file"><input id="hiddenfile" type="file" style="display:none">
<iframe id="frame" src="/inner"></iframe>
<div><a id="newtab" href="/next" target="_blank">New tab</a></div>
<div id="out"></div>
<div style="height:5000px;width:5000px"></div>
<script>
function note(text) { document.getElementById('out').textContent += text + ';'; }
function arm() {
  setTimeout(function () {
    var p = document.createElement('p'); p.id = 'appears'; p.textContent = 'here now';
    document.body.appendChild(p);
    document.getElementById('shows').style.display = 'block';
  }, 1500);
  setTimeout(function () { document.getElementById('later').disabled = false; }, 3000);
}
</script>
</body></html>)html";

constexpr std::string_view kInnerPage =
    R"(<!DOCTYPE html><html><body><p id="inside">inside the frame</p></body></html>)";
constexpr std::string_view kStepsNextPage =
    R"(<!DOCTYPE html><html><head><title>Next</title></head><body><p id="here">next</p></body></html>)";

constexpr std::string_view kTablesPage = R"(<!DOCTYPE html>
<html><body>
<table id="headonly"><tr><th>A</th><th>B</th></tr></table>
<table id="plain"><tr><td>x</td></tr><tr><th>Name</th><th>Age</th></tr><tr><td>Ada</td><td>36</td></tr></table>
<table id="blank"><tr><th>A</th><th>&nbsp;</th></tr><tr><td>1</td><td>2</td></tr></table>
<table id="dup"><tr><th>A</th><th>A</th></tr><tr><td>1</td><td>2</td></tr></table>
<table id="trail"><tr><th>A</th><th>A&nbsp;</th></tr><tr><td>1</td><td>2</td></tr></table>
<table id="merged"><tr><th>A</th><th>B</th></tr><tr><td colspan="2">wide</td></tr></table>
<table id="lead"><tr></tr><tr><th>H</th></tr><tr><td>v</td></tr></table>
<table id="hidden" style="display:none"><tr><th>H</th></tr></table>
<table id="big"></table>
<ul><li class="item">one</li><li class="item" style="display:none">two</li></ul>
<input id="secret" type="password" value="hunter2"><input id="plainfield" type="text" value="v" disabled>
<script>
var rows = [];
for (var i = 0; i < 10001; ++i) rows.push('<tr><td>' + (i === 0 ? 'N' : i) + '</td></tr>');
document.getElementById('big').innerHTML = rows.join('');
</script>
</body></html>)";

constexpr std::size_t kSlowChunk = 64 * 1024;
constexpr std::size_t kSlowChunks = 24;

void sitePages(httplib::Server& server) {
    const auto page = [&server](const std::string& path, std::string_view html) {
        server.Get(path, [html](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(html), "text/html; charset=utf-8");
        });
    };
    page("/form", kFormPage);
    page("/inner", kInnerPage);
    page("/next", kStepsNextPage);
    page("/tables", kTablesPage);
    page("/downloads", R"(<!DOCTYPE html><html><body>
<a id="report" href="/get/report.csv">report</a><a id="a" href="/get/a.txt">a</a>
<a id="b" href="/get/b.txt">b</a><a id="slow" href="/slow.bin">slow</a></body></html>)");
    server.Get(R"(/get/([a-z.]+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Content-Disposition",
                            "attachment; filename=\"" + request.matches[1].str() + "\"");
        response.set_content("col\n" + request.matches[1].str() + "\n", "application/octet-stream");
    });
    // Served in pieces with pauses, so the browser holds it unfinished for a while.
    server.Get("/slow.bin", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=\"slow.bin\"");
        response.set_content_provider(kSlowChunk * kSlowChunks, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(60ms);
                                          const std::string chunk(kSlowChunk,
                                                                  static_cast<char>('a' + offset % 26));
                                          return sink.write(chunk.data(), chunk.size());
                                      });
    });
}

class ChromiumStepsTest : public webdrivertest::ChromiumTest {
protected:
    void SetUp() override {
        ChromiumTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directories(m_folder / "downloads");
        webdrivertest::writeFile(m_folder / "downloads/old.txt", "before the session");
        webdrivertest::writeFile(m_folder / "upload me.txt", "to upload");
        m_session = WebDriverSession::start(options(), {}, m_watchdog.token());
        m_scope.variables = std::make_shared<RunVariables>();
        m_scope.browser = m_session;
        m_stopBound.emplace(m_watchdog.token(), [this] { m_runner.requestStop(); });
    }
    void TearDown() override {
        m_stopBound.reset();
        if (m_session) m_session->close();
        ChromiumTest::TearDown();
    }

    /// "output TEXT", "no output", "failed MESSAGE" or "stopped".
    std::string step(const std::string& type, const std::string& properties = "{}") {
        try {
            const Activity activity(type, type, *JSONValue::parse(properties).asObject());
            const std::optional<std::string> output = m_session->execute(activity, m_runner, m_scope);
            return output ? "output " + *output : "no output";
        } catch (const StepFailure& failure) {
            return "failed " + failure.message();
        } catch (const Cancelled&) {
            return "stopped";
        }
    }
    /// A script's result on the page, as JSON text.
    std::string script(const std::string& body) {
        return m_session
            ->call("POST", "/execute/sync",
                   JSONValue(JSONObject{{"script", body}, {"args", JSONValue::Array{}}}), m_watchdog.token())
            .jsonText();
    }
    std::string notes() { return script("return document.getElementById('out').textContent"); }
    std::string url(std::string_view path) const { return m_pages.url(path); }

    webdrivertest::PageServer m_pages{sitePages};
    std::shared_ptr<WebDriverSession> m_session;
    webdrivertest::IdleDesktop m_desktop;
    std::vector<RunEvent> m_events;
    WorkflowRunner m_runner{m_desktop, [this](const RunEvent& event) { m_events.push_back(event); },
                            standardStepHandlers()};
    RunScope m_scope;
    std::optional<std::stop_callback<std::function<void()>>> m_stopBound;
};

TEST_F(ChromiumStepsTest, ElementStepsWaitFailAndActOnAForm) {
    ASSERT_TRUE(m_session);
    EXPECT_EQ(step("navigate_url", R"({"url":")" + url("/form") + R"("})"), "output " + url("/form"));

    // Waits whose state holds at once, and those that never come.
    EXPECT_EQ(step("wait_element", R"({"selector":"#nothing","state":"hidden","timeout":0})"), "no output");
    EXPECT_EQ(step("wait_element", R"({"selector":"#hiddenP","state":"exists","timeout":0})"), "no output");
    EXPECT_EQ(step("wait_element", R"({"selector":"#hiddenP","state":"hidden","timeout":0})"), "no output");
    EXPECT_EQ(step("wait_element", R"({"selector":"#hiddenP","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("wait_element", R"({"selector":"#off","state":"enabled","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("wait_element", R"({"selector":"#hiddenP","state":"Visible"})"),
              "failed Unknown browser wait state.");
    EXPECT_EQ(step("read_text", R"({"selector":"#hiddenP","timeout":0})"),
              "failed Browser target did not reach the requested state.");

    // Ambiguity fails at once, whatever the step waits for.
    for (const std::string type : {"wait_element", "click", "read_text"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(step(type, R"({"selector":".twin","state":"hidden"})"),
                  "failed Browser selector is ambiguous. No element was chosen.");
    }

    // Displayed but disabled: acting steps wait, reading steps and hover act at once.
    EXPECT_EQ(step("click", R"({"selector":"#offbtn","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("type", R"({"selector":"#off","text":"x","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("hover", R"({"selector":"#offbtn","timeout":0})"), "no output");
    EXPECT_EQ(step("get_element", R"({"selector":"#off","attribute":"value","timeout":0})"), "output fixed");
    EXPECT_EQ(step("get_element", R"({"selector":"#off","attribute":"enabled"})"), "output false");
    EXPECT_EQ(step("get_element", R"({"selector":"#name","attribute":"enabled"})"), "output true");
    EXPECT_EQ(step("get_element", R"({"selector":"#name","attribute":"data-none"})"), "output ");
    EXPECT_EQ(step("read_text", R"({"selector":"#hover"})"), "output Hover here");

    // Elements that appear, show and become enabled later are waited for.
    EXPECT_EQ(step("click", R"({"selector":"#arm"})"), "no output");
    EXPECT_EQ(step("wait_element", R"({"selector":"#appears","state":"exists","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("read_text", R"({"selector":"#shows","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("wait_element", R"({"selector":"#appears"})"), "no output");
    EXPECT_EQ(step("read_text", R"({"selector":"#shows"})"), "output shown later");
    EXPECT_EQ(step("set_value", R"({"selector":"#later","value":"now","timeout":0})"),
              "failed Browser target did not reach the requested state.");
    EXPECT_EQ(step("set_value", R"({"selector":"#later","value":"now"})"), "no output");
    EXPECT_EQ(step("get_element", R"({"selector":"#later","attribute":"value"})"), "output now");

    // set_checked reads the state back; radio buttons are refused.
    EXPECT_EQ(step("set_checked", R"({"selector":"#box"})"), "no output");
    EXPECT_EQ(script("return document.getElementById('box').checked"), "true");
    EXPECT_EQ(step("set_checked", R"({"selector":"#box","checked":"TRUE"})"), "no output");
    EXPECT_EQ(script("return document.getElementById('box').checked"), "true");
    EXPECT_EQ(step("set_checked", R"({"selector":"#box","checked":"yes"})"), "no output");
    EXPECT_EQ(script("return document.getElementById('box').checked"), "false");
    EXPECT_EQ(step("set_checked", R"({"selector":"#radio"})"),
              "failed Browser Set Checked requires a checkbox input.");

    // select_item matches exactly one option by text or by value and reads the selection back.
    EXPECT_EQ(step("select_item", R"({"selector":"#pick","value":"Banana"})"), "no output");
    EXPECT_EQ(script("return document.getElementById('pick').value"), "\"b\"");
    EXPECT_EQ(step("select_item", R"({"selector":"#pick","matchBy":"value","value":"c"})"), "no output");
    EXPECT_EQ(script("return document.getElementById('pick').selectedIndex"), "3");
    EXPECT_EQ(step("select_item", R"({"selector":"#pick","matchBy":"index","value":"Cherry"})"), "no output");
    EXPECT_EQ(script("return document.getElementById('pick').value"), "\"x\"");
    for (const std::string properties :
         {R"({"selector":"#pick","value":"Apple"})", R"({"selector":"#pick","matchBy":"value","value":"b"})",
          R"({"selector":"#pick","value":"Durian"})",
          R"({"selector":"#pick","matchBy":"value","value":"Cherry"})"}) {
        SCOPED_TRACE(properties);
        EXPECT_EQ(step("select_item", properties), "failed Selection must match exactly one option.");
    }
    EXPECT_EQ(step("select_item", R"({"selector":"#name","value":"x"})"),
              "failed Browser Select Item requires a select element.");

    // The three typing modes, clearing first, and the text chosen from text, value or keys.
    m_scope.variables->set("mode", "type");
    const auto typed = [this] { return script("return document.getElementById('name').value"); };
    EXPECT_EQ(step("type", R"({"selector":"#name","text":"Ada"})"), "no output");
    EXPECT_EQ(step("type", R"({"selector":"#name","typingMode":"type","keyDelay":1,"text":"bé"})"),
              "no output");
    EXPECT_EQ(step("type", R"({"selector":"#name","typingMode":"slow","keyDelay":-5,"value":"c"})"),
              "no output");
    EXPECT_EQ(typed(), "\"Adabéc\"");
    EXPECT_EQ(step("type", R"({"selector":"#name","clearBeforeType":"True","keys":"new"})"), "no output");
    EXPECT_EQ(step("type", R"({"selector":"#name","typingMode":"{{mode}}","text":"","value":"ignored"})"),
              "no output");
    EXPECT_EQ(typed(), "\"new\"");
    EXPECT_EQ(step("type", R"({"selector":"#name","typingMode":"clipboard","text":"x"})"),
              "failed Paste needs a focused desktop field. For Browser DOM use Type.");

    // hotkeyAfter sends its chord to the field, deselectAfter presses Escape.
    EXPECT_EQ(
        step("type", R"({"selector":"#keys","text":"q","hotkeyAfter":"ctrl+k","deselectAfter":"true"})"),
        "no output");
    EXPECT_EQ(step("type", R"({"selector":"#keys","hotkeyAfter":" +,+ "})"), "no output");
    EXPECT_EQ(notes(), "\"key q;key Control ctrl;key k ctrl;key Escape;\"");

    // Clicks with each button, hover, and the refusals.
    script("document.getElementById('out').textContent = ''");
    EXPECT_EQ(step("click", R"({"selector":"#go"})"), "no output");
    EXPECT_EQ(step("click", R"({"selector":"#go","clickType":"double"})"), "no output");
    EXPECT_EQ(step("click", R"({"selector":"#go","button":"right","offsetX":"2","offsetY":-2})"),
              "no output");
    EXPECT_EQ(step("hover", R"({"selector":"#hover"})"), "no output");
    EXPECT_EQ(notes(), "\"click;click;click;double;right;hover;\"");
    EXPECT_EQ(step("click", R"({"selector":"#go","button":"middle"})"),
              "failed Browser clicks support left, double and right buttons.");
    EXPECT_EQ(step("click", R"({"selector":"#go","offsetX":1.5})"), "failed offsetX must be an integer.");
    EXPECT_EQ(step("drag_drop", R"({"selector":"#go"})"),
              "failed Activity is not connected to the browser channel.");

    // Shortcut keys reach the focused field; "cmd" is the Control key here.
    script("document.getElementById('out').textContent = ''; document.getElementById('keys').focus()");
    EXPECT_EQ(step("hotkey", R"({"keys":"cmd + j"})"), "no output");
    EXPECT_EQ(step("hotkey", R"({"keys":["shift","Z"]})"), "no output");
    EXPECT_EQ(notes(), "\"key Control ctrl;key j ctrl;key Shift;key Z;\"");

    // Page scrolling.
    EXPECT_EQ(step("scroll", R"({"amount":2})"), "no output");
    EXPECT_EQ(script("return [window.scrollX, window.scrollY]"), "[0,240]");
    EXPECT_EQ(step("scroll", R"({"direction":"right","wheelDelta":-100})"), "no output");
    EXPECT_EQ(step("scroll", R"({"direction":"up","wheelDelta":-240})"), "no output");
    EXPECT_EQ(script("return [window.scrollX, window.scrollY]"), "[100,0]");

    // Frames.
    EXPECT_EQ(step("browser_action", R"({"action":"switch_frame","frameSelector":"div"})"),
              "failed Frame selector must match exactly one frame.");
    EXPECT_EQ(step("browser_action", R"({"action":"switch_frame","frameSelector":"#frame"})"),
              "output " + url("/form"));
    EXPECT_EQ(step("read_text", R"({"selector":"#inside"})"), "output inside the frame");
    EXPECT_EQ(step("browser_action", R"({"action":"default_content"})"), "output " + url("/form"));
    EXPECT_EQ(step("wait_element", R"({"selector":"#inside","state":"hidden"})"), "no output");

    // A password read into a variable is masked in its event and still returned.
    executeInBrowserSession(
        m_runner,
        Activity("get_element", "Read",
                 JSONObject{{"selector", "#pw"}, {"attribute", "value"}, {"saveToVariable", "pw"}}),
        m_scope);
    ASSERT_FALSE(m_events.empty());
    const auto* event = std::get_if<VariableEvent>(&m_events.back());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->value.text(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(m_scope.variables->get("pw"), "hunter2");

    // History and tabs; a link that opens a new tab.
    EXPECT_EQ(step("navigate_url", R"({"url":")" + url("/next") + R"("})"), "output " + url("/next"));
    EXPECT_EQ(step("browser_action", R"({"action":"back"})"), "output " + url("/form"));
    EXPECT_EQ(step("browser_action", R"({"action":"forward"})"), "output " + url("/next"));
    EXPECT_EQ(step("browser_action", R"({"action":"refresh"})"), "output " + url("/next"));
    EXPECT_EQ(step("browser_action", R"({"action":"close_tab"})"),
              "failed Cannot close the last tab; the browser scope closes it when finished.");
    EXPECT_EQ(step("browser_action", R"({"action":"new_tab"})"), "output about:blank");
    EXPECT_EQ(step("browser_action", R"({"action":"switch_tab","tabIndex":2})"),
              "failed tabIndex is outside the open tabs.");
    EXPECT_EQ(step("browser_action", R"({"action":"switch_tab","tabIndex":0})"), "output " + url("/next"));
    EXPECT_EQ(step("browser_action", R"({"action":"switch_tab","tabIndex":1})"), "output about:blank");
    EXPECT_EQ(step("browser_action", R"({"action":"close_tab"})"), "output " + url("/next"));
    EXPECT_EQ(step("navigate_url", R"({"url":")" + url("/form") + R"("})"), "output " + url("/form"));
    EXPECT_EQ(step("click", R"({"selector":"#newtab"})"), "no output");
    EXPECT_EQ(m_session->call("GET", "/window/handles", std::nullopt, m_watchdog.token()).asArray()->size(),
              2U);
}

/// Waits (a bounded while) until the download folder holds the names, finished.
bool downloadsHold(const std::string& folder, const std::vector<std::string>& names) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        bool all = true;
        for (const std::string& name : names)
            all = all && std::filesystem::exists(folder + "/" + name);
        if (all) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
}

TEST_F(ChromiumStepsTest, UploadsAndDownloads) {
    ASSERT_TRUE(m_session);
    const std::string downloads = m_folder / "downloads";
    EXPECT_EQ(step("navigate_url", R"({"url":")" + url("/form") + R"("})"), "output " + url("/form"));

    // Uploads, also to a hidden input; the path is made absolute and standardized.
    const std::string upload = m_folder / "upload me.txt";
    EXPECT_EQ(step("upload_file", R"({"selector":"#hiddenfile","filePath":")" + m_folder.path() +
                                      R"(/./sub/../upload me.txt"})"),
              "no output");
    EXPECT_EQ(script("return document.getElementById('hiddenfile').files[0].name"), "\"upload me.txt\"");
    EXPECT_EQ(step("upload_file", R"({"selector":"#file","filePath":")" + upload + R"("})"), "no output");
    EXPECT_EQ(step("upload_file", R"({"selector":"#file","filePath":")" + upload + R"(.missing"})"),
              "failed Upload file does not exist.");
    EXPECT_EQ(step("upload_file", R"({"selector":"#name","filePath":")" + upload + R"("})"),
              "failed Upload requires one file input element.");
    EXPECT_EQ(step("upload_file", R"({"selector":"#nothing","filePath":")" + upload + R"(","timeout":0})"),
              "failed Browser target did not reach the requested state.");

    // A file that lay in the folder before the session is never reported.
    EXPECT_EQ(step("wait_download", R"({"pattern":"old.txt","timeout":0})"),
              "failed No completed new download matched the pattern.");

    // A new download, reported once per session.
    EXPECT_EQ(step("navigate_url", R"({"url":")" + url("/downloads") + R"("})"),
              "output " + url("/downloads"));
    EXPECT_EQ(step("click", R"({"selector":"#report"})"), "no output");
    EXPECT_EQ(step("wait_download", R"({"pattern":"*.csv"})"), "output " + downloads + "/report.csv");
    EXPECT_EQ(webdrivertest::readFile(downloads + "/report.csv"), "col\nreport.csv\n");
    EXPECT_EQ(step("wait_download", R"({"pattern":"*.csv","timeout":0})"),
              "failed No completed new download matched the pattern.");

    // A large download served slowly is reported only once it is complete.
    EXPECT_EQ(step("click", R"({"selector":"#slow"})"), "no output");
    EXPECT_EQ(step("wait_download", R"({"pattern":"*","timeout":60000})"),
              "output " + downloads + "/slow.bin");
    EXPECT_EQ(std::filesystem::file_size(downloads + "/slow.bin"), kSlowChunk * kSlowChunks);

    // Two at once: both match, so the step fails until a narrower pattern names one.
    EXPECT_EQ(step("click", R"({"selector":"#a"})"), "no output");
    EXPECT_EQ(step("click", R"({"selector":"#b"})"), "no output");
    ASSERT_TRUE(downloadsHold(downloads, {"a.txt", "b.txt"}));
    EXPECT_EQ(step("wait_download", R"({"pattern":"?.txt"})"),
              "failed Multiple downloads match. Specify a narrower filename pattern.");
    EXPECT_EQ(step("wait_download", R"({"pattern":"b.*"})"), "output " + downloads + "/b.txt");
    EXPECT_EQ(step("wait_download", R"({"pattern":"?.txt"})"), "output " + downloads + "/a.txt");
    EXPECT_EQ(step("wait_download", R"({"pattern":"*","timeout":0})"),
              "failed No completed new download matched the pattern.");
}

TEST_F(ChromiumStepsTest, ElementListsAndTables) {
    ASSERT_TRUE(m_session);
    EXPECT_EQ(step("navigate_url", R"({"url":")" + url("/tables") + R"("})"), "output " + url("/tables"));

    EXPECT_EQ(step("find_elements", R"({"selector":"#nothing"})"), "output []");
    EXPECT_EQ(step("find_elements", R"({"selector":".item"})"),
              R"(output [{"enabled":true,"index":0,"selected":false,"tag":"li","text":"one","value":"0"},)"
              R"({"enabled":true,"index":1,"selected":false,"tag":"li","text":"","value":"0"}])");
    EXPECT_EQ(step("find_elements", R"({"selector":"input"})"),
              R"(output [{"enabled":true,"index":0,"selected":false,"tag":"input","text":"","value":null},)"
              R"({"enabled":false,"index":1,"selected":false,"tag":"input","text":"","value":"v"}])");

    struct Case {
        std::string table;
        std::string result;
    };
    const Case cases[] = {
        {"headonly", R"(output {"columns":["A","B"],"rows":[]})"},
        {"plain", "failed Table rows have inconsistent widths (merged cells are not supported)."},
        {"blank", "failed Table header names must be unique and nonempty."},
        {"dup", "failed Table header names must be unique and nonempty."},
        {"trail", R"(output {"columns":["A","A "],"rows":[{"A":"1","A ":"2"}]})"},
        {"merged", "failed Table rows have inconsistent widths (merged cells are not supported)."},
        {"lead", R"(output {"columns":["H"],"rows":[{"H":"v"}]})"},
        {"headonly\",\"cellSelector\":\"td", "failed Table must contain 1..10001 rows including its header."},
        {"hidden\",\"timeout\":\"0", "failed Browser target did not reach the requested state."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(step("extract_table", R"({"selector":"#)" + c.table + R"("})"), c.result);
    }
    // Selectors of the rows and cells are the step's own.
    EXPECT_EQ(step("extract_table",
                   R"x({"selector":"#plain","rowSelector":"tr:nth-child(n+2)","cellSelector":"th,td"})x"),
              R"(output {"columns":["Name","Age"],"rows":[{"Name":"Ada","Age":"36"}]})");
    EXPECT_EQ(step("extract_table", R"({"selector":"#plain","rowSelector":"tr","cellSelector":"th"})"),
              R"(output {"columns":["Name","Age"],"rows":[]})");
    EXPECT_EQ(step("extract_table", R"({"selector":"table"})"),
              "failed Browser selector is ambiguous. No element was chosen.");

    // A list of more than 10,000 matches is refused before any of them is read.
    EXPECT_EQ(step("find_elements", R"({"selector":"#big tr"})"),
              "failed Element result exceeds 10,000 rows.");
    EXPECT_EQ(script("return document.querySelectorAll('#big tr').length"), "10001");
}

} // namespace
} // namespace vantrel
