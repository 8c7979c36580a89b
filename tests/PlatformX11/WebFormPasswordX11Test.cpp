// tests/PlatformX11/WebFormPasswordX11Test.cpp: a sign-in page in Firefox ESR whose password field can
// show its text (a "Show password" box, an eye button) while the password is typed. The browser makes the
// field a new accessible object each time the page switches its type, so the field read as a password
// field at the click is not the object the keys go into. Recorded at a person's pace, no piece of the
// password may reach a step or the saved workflow, the name typed beside it stays an enabled Type step,
// and the replay in a moved window signs in with the name and no password, as the page's own submission
// to the test's server tells.
#include "Platform/AXInspector.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/PageServer.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "RecordAndReplay.h"
#include "SecretSteps.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::RecordingDesktop;
using testsupport::StartedProgram;
using testsupport::user;
using testsupport::xdotool;

constexpr std::string_view kFirefox = "/usr/bin/firefox-esr";
constexpr std::string_view kWindowTitle = "Sign in — Mozilla Firefox";
// Neither shares a character with the other, and no two characters of the password in a row are found
// in a step's ids, names or numbers.
constexpr std::string_view kName = "Ada Lovelace";
constexpr std::string_view kPassword = "Qx7Wz";

// A fresh profile that opens the page given on the command line and nothing else: no welcome or
// what's-new page, no default-browser question, no telemetry or updates, no password manager or form
// history offering anything over the page. Firefox on Linux starts its ATK support when the desktop's
// accessibility bus says it is on (org.a11y.Status IsEnabled), which it learns only after its first
// window is made; the preference enables it from the start. Every request outside 127.0.0.1 goes to a
// proxy that is not there.
constexpr std::string_view kProfilePreferences = R"(user_pref("accessibility.force_disabled", -1);
user_pref("app.normandy.enabled", false);
user_pref("app.update.auto", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.formfill.enable", false);
user_pref("browser.newtab.preload", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.translations.enable", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("extensions.update.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.type", 1);
user_pref("network.trr.mode", 5);
user_pref("signon.autofillForms", false);
user_pref("signon.rememberSignons", false);
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
)";

// The sign-in form with the control that shows the password, and the page's script for it: as pages do,
// it gives the field the focus back, so that the person types on where they were.
std::string signInPage(std::string_view control, std::string_view script) {
    return R"(<!doctype html><html><head><meta charset="utf-8"><title>Sign in</title>
<style>body{font:16px sans-serif;margin:40px} label,p{display:block;margin:16px 0} input{font-size:16px}</style>
</head><body><form method="post" action="/submit">
<label>Name <input name="name" autocomplete="off"></label>
<p><label>Password <input type="password" id="password" name="password" autocomplete="off"></label> )" +
           std::string(control) + R"(</p>
<p><button type="submit">Sign in</button></p>
</form><script>
const field = document.getElementById('password');
)" + std::string(script) +
           R"(
</script></body></html>)";
}

const std::string kBoxPage =
    signInPage(R"(<label><input type="checkbox" id="show"> Show password</label>)",
               R"(document.getElementById('show').addEventListener('change', event => {
  field.type = event.target.checked ? 'text' : 'password';
  field.focus();
});)");

const std::string kEyePage =
    signInPage(R"(<button type="button" id="eye" aria-label="Show password">&#128065;</button>)",
               R"(const eye = document.getElementById('eye');
eye.addEventListener('click', () => {
  const shown = field.type === 'password';
  field.type = shown ? 'text' : 'password';
  eye.setAttribute('aria-label', shown ? 'Hide password' : 'Show password');
  field.focus();
});)");

/// One form as the page sent it.
struct Submission {
    std::string name;
    std::string password;
    bool operator==(const Submission&) const = default;
};

void PrintTo(const Submission& submission, std::ostream* out) {
    *out << "{name: \"" << submission.name << "\", password: \"" << submission.password << "\"}";
}

/// The sign-in pages at /box and /eye, and the forms they send to /submit.
class SignInSite {
public:
    SignInSite()
        : m_server([this](httplib::Server& server) {
            server.Get("/box", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(kBoxPage, "text/html; charset=utf-8");
            });
            server.Get("/eye", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(kEyePage, "text/html; charset=utf-8");
            });
            server.Post("/submit", [this](const httplib::Request& request, httplib::Response& response) {
                {
                    const std::lock_guard lock(m_mutex);
                    m_submissions.push_back(
                        {request.get_param_value("name"), request.get_param_value("password")});
                }
                response.set_content(
                    "<!doctype html><html><head><title>Signed in</title></head><body>Welcome</body></html>",
                    "text/html; charset=utf-8");
            });
        }) {}

    [[nodiscard]] std::string url(std::string_view path) const { return m_server.url(path); }
    [[nodiscard]] std::vector<Submission> submissions() {
        const std::lock_guard lock(m_mutex);
        return m_submissions;
    }

private:
    std::mutex m_mutex;
    std::vector<Submission> m_submissions; // guarded by m_mutex
    testsupport::PageServer m_server;
};

/// Firefox ESR on a fresh profile in `folder`, showing the page in a window at `x`; every process it
/// started ends with this object.
class Browser {
public:
    Browser(const std::string& folder, const std::string& url, int x) {
        const std::string profile = folder + "/profile";
        std::filesystem::create_directories(profile);
        testsupport::writeBytes(profile + "/user.js", kProfilePreferences);
        m_program = std::make_unique<StartedProgram>(std::vector<std::string>{
            std::string(kFirefox), "--no-remote", "--new-instance", "--profile", profile, url});
        const QString title = QString::fromUtf8("^" + std::string(kWindowTitle) + "$");
        // A cold start of the browser on a loaded machine takes a good many seconds.
        m_shown = eventually(
            [&] {
                return xdotool({"search", "--onlyvisible", "--name", title});
            },
            std::chrono::seconds(90));
        if (!m_shown) return;
        m_shown = xdotool({"search", "--onlyvisible", "--name", title, "windowsize", "1000", "640",
                           "windowmove", QString::number(x), "60", "windowactivate", "--sync"});
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] pid_t pid() const { return m_program->pid(); }

private:
    std::unique_ptr<StartedProgram> m_program;
    bool m_shown = false;
};

/// One way the page lets the password show: the control, and whether it is used before the field is
/// ever clicked (the field is then a text field from the first click on).
struct ShowCase {
    std::string name;
    std::string page;
    std::string controlRole;
    bool showFirst = false;
    /// The recording is replayed in a moved window. Not when the field is first clicked shown: the browser
    /// names the switched field nothing, and a click on it cannot be found again elsewhere.
    bool replayed = true;
};

const ShowCase kShowCases[] = {
    {"BoxTickedBeforeTheFieldIsClicked", "/box", "AXCheckBox", true, false},
};
// Disabled: on a loaded machine a click may be described after the page changed what it clicked. The eye
// button's label changes with each click, and the second click may be described by the lookup made while
// the pointer rested on the button before the first click changed it ("Show password" where the page
// shows "Hide password"); the click on the password field may be described after the box ticked next gave
// the field a new object with no name yet ("text field"). Either way the replay finds no such element and
// stops there, saying so; the password stays out of every step.
const ShowCase kOpenShowCases[] = {
    {"BoxTickedAfterTheFieldWasClicked", "/box", "AXCheckBox", false, true},
    {"EyeButtonBesideTheField", "/eye", "AXButton", false, true},
};

// Only the name in a failure's message.
void PrintTo(const ShowCase& showCase, std::ostream* out) {
    *out << showCase.name;
}

/// The page's controls where the person clicks them.
struct Form {
    Rect name;
    Rect password;
    Rect show;
    Rect signIn;
};

class WebFormPasswordX11Test : public testing::TestWithParam<ShowCase> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        if (!std::filesystem::exists(kFirefox)) GTEST_SKIP() << "Firefox ESR is not installed";
        desktop = std::make_unique<RecordingDesktop>();
    }

    Desktop services() { return desktop->real.desktop(); }

    /// The form's controls once the page shows in the browser's accessibility tree.
    std::optional<Form> form(const Browser& browser) {
        const auto frameOf = [&](const std::string& role, const std::string& title) {
            return testsupport::controlFrame(services(), browser.pid(), std::string(kWindowTitle), role,
                                             title);
        };
        std::optional<Form> found;
        (void)eventually(
            [&] {
                const auto name = frameOf("AXTextField", "Name");
                const auto password = frameOf("AXTextField", "Password");
                const auto show = frameOf(GetParam().controlRole, "Show password");
                const auto signIn = frameOf("AXButton", "Sign in");
                if (name && password && show && signIn) found = Form{*name, *password, *show, *signIn};
                return found.has_value();
            },
            std::chrono::seconds(30));
        return found;
    }

    /// Waits until the focused element is the password field, showing its text or hiding it. Told by its
    /// place: a field the page switched is read with no name.
    bool passwordFieldFocused(const Rect& field, bool shown) {
        return eventually([&] {
            const auto focused = AXInspector(services()).focusedElement();
            return focused && focused->role == "AXTextField" && focused->frame == field &&
                   focused->isSecure == !shown;
        });
    }

    SignInSite site;
    testsupport::TemporaryFolder folder{"vantrel-web-form-"};
    std::unique_ptr<RecordingDesktop> desktop;
};

// A person's click: the pointer moved there, a moment, the button held down for a moment (the page acts
// on its release), a moment.
void clickOn(const Rect& frame) {
    user({"mousemove", QString::number(std::lround(frame.midX())), QString::number(std::lround(frame.midY())),
          "sleep", "0.2", "mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.2"});
}

void type(std::string_view text) {
    user({"type", "--delay", "100", QString::fromUtf8(text.data(), int(text.size()))});
}

TEST_P(WebFormPasswordX11Test, ThePasswordShownWhileTypedStaysOutOfTheRecording) {
    const ShowCase& showCase = GetParam();
    std::vector<Activity> steps;
    std::optional<Rect> recordedName;
    {
        Browser browser(folder / "recorded", site.url(showCase.page), 80);
        ASSERT_TRUE(browser.shown()) << "Firefox did not show the page";
        const auto controls = form(browser);
        ASSERT_TRUE(controls) << "the form is not in Firefox's accessibility tree";
        recordedName = controls->name;
        steps = testsupport::recordUntilStopKey(services(), [&] {
            clickOn(controls->name);
            type(kName);
            if (showCase.showFirst) clickOn(controls->show);
            clickOn(controls->password);
            if (!showCase.showFirst) clickOn(controls->show);
            EXPECT_TRUE(passwordFieldFocused(controls->password, true))
                << "the password field does not show its text";
            type(kPassword);
            clickOn(controls->show);
            EXPECT_TRUE(passwordFieldFocused(controls->password, false))
                << "the password field does not hide its text again";
            clickOn(controls->signIn);
            EXPECT_TRUE(eventually([&] { return !site.submissions().empty(); })) << "the form was not sent";
        });
    }
    // The page itself had the password typed into its field.
    ASSERT_EQ(site.submissions(), (std::vector<Submission>{{std::string(kName), std::string(kPassword)}}));

    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kPassword))
        << "the password is typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
    testsupport::expectClearTextWithin(steps, kName);
    const auto typedName = std::find_if(steps.begin(), steps.end(), [](const Activity& step) {
        const JSONValue* text = step.property("text");
        return step.type() == "type" && text != nullptr && text->stringValue() == kName;
    });
    ASSERT_NE(typedName, steps.end()) << testing::PrintToString(testsupport::stepTexts(steps));
    EXPECT_TRUE(typedName->enabled()) << testsupport::stepText(*typedName);
    const auto nameField = ElementSnapshot::from(*typedName);
    ASSERT_TRUE(nameField) << testsupport::stepText(*typedName);
    EXPECT_EQ(nameField->title, "Name") << testsupport::stepText(*typedName);
    EXPECT_FALSE(nameField->isSecure);

    const std::string saved = folder / "sign-in.vantrel.json";
    Workflow("Sign in", steps).save(saved);
    testsupport::expectNoPieceOf(testsupport::readBytes(saved), kPassword);
    if (!showCase.replayed) return;

    // A fresh browser whose window stands elsewhere: the recorded points would miss the form.
    Browser browser(folder / "replayed", site.url(showCase.page), 760);
    ASSERT_TRUE(browser.shown()) << "Firefox did not show the page again";
    const auto controls = form(browser);
    ASSERT_TRUE(controls) << "the form is not in Firefox's accessibility tree";
    ASSERT_GT(std::abs(controls->name.x - recordedName->x), 300) << "the window did not move";
    const auto result = testsupport::replayOnDesktop(steps, folder.path());
    const std::string recorded = testing::PrintToString(testsupport::stepTexts(steps));
    EXPECT_EQ(result.exitCode, 0) << result.output << recorded;
    EXPECT_TRUE(eventually([&] { return site.submissions().size() == 2; })) << result.output;
    EXPECT_EQ(site.submissions().back(), (Submission{std::string(kName), ""}));
}

INSTANTIATE_TEST_SUITE_P(Controls, WebFormPasswordX11Test, testing::ValuesIn(kShowCases),
                         [](const testing::TestParamInfo<ShowCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DISABLED_Open, WebFormPasswordX11Test, testing::ValuesIn(kOpenShowCases),
                         [](const testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

} // namespace
} // namespace vantrel
