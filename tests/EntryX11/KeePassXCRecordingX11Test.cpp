// A password manager nobody here wrote (KeePassXC, Qt 5) used at a person's pace while the program
// records: a database unlocked with its master password typed in the field shown through the field's own
// switch, or after the switch went on and off again; and a new database's password and its confirmation
// typed with the switch on. The typing must be secure steps, and the password nowhere in the data
// folder: neither in the project nor in the run history's workflow copies once decoded, nor in any other
// file there. A run of the unlock must not unlock the database either.
#include "App/RunHistoryStore.h"
#include "App/RunRecord.h"
#include "Entry/PlatformDesktopServices.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TestPaths.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "DesktopProgram.h"
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using entrytest::eventually;
using entrytest::output;
using entrytest::Program;

// Mixed case and digits: no piece of three characters turns up in the program's own texts.
constexpr std::string_view kPassword = "kX4qT9wzR2";
constexpr std::string_view kLocked = "vault.kdbx [Locked] - KeePassXC";
constexpr std::string_view kUnlocked = "vault.kdbx - KeePassXC";
constexpr std::string_view kRefused = "Unlock failed and no password given";
constexpr std::string_view kWizard = "Create a new KeePassXC database…";
constexpr std::string_view kSaveAs = "Save database as";
constexpr std::string_view kToggle = "Toggle Password (Ctrl+H)";

// Its own settings: one instance per test (none handed a database another session opened), no update
// check or its question, no tray icon, no list of recent databases, no lock while the test waits.
constexpr std::string_view kSettings = "[General]\nConfigVersion=2\nSingleInstance=false\n"
                                       "RememberLastDatabases=false\nRememberLastKeyFiles=false\n"
                                       "UpdateCheckMessageShown=true\n\n"
                                       "[GUI]\nCheckForUpdates=false\nShowTrayIcon=false\n"
                                       "ShowExpiredEntriesOnDatabaseUnlock=false\n\n"
                                       "[Security]\nLockDatabaseIdle=false\nQuickUnlock=false\n";

/// The first piece of the password, at least `shortest` characters long, found in the text; empty
/// when there is none.
std::string passwordPiece(std::string_view text, std::size_t shortest) {
    for (std::size_t length = shortest; length <= kPassword.size(); ++length)
        for (std::size_t start = 0; start + length <= kPassword.size(); ++start)
            if (text.find(kPassword.substr(start, length)) != std::string_view::npos)
                return std::string(kPassword.substr(start, length));
    return {};
}

/// The text as an extended regular expression matching it alone, for xdotool's window search.
std::string literalPattern(std::string_view text) {
    std::string pattern;
    for (char c : text) {
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// What the person does in the unlock dialog, in order.
enum class Move { clickField, show, hide, typePassword, clickUnlock };

struct Variant {
    std::string name;
    std::vector<Move> moves;
};

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

const Variant kVariants[] = {
    {"ShownWhileTyped", {Move::clickField, Move::show, Move::typePassword, Move::hide, Move::clickUnlock}},
    {"ShownAndHiddenBeforeTyping",
     {Move::clickField, Move::show, Move::hide, Move::typePassword, Move::clickUnlock}},
};

class KeePassXCProgramTest : public entrytest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        for (const char* tool : {"keepassxc", "keepassxc-cli"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
                << tool << " is not installed (scripts/install-deps.sh, test group)";
        for (const char* folder : {"keepassxc/home", "keepassxc/config", "keepassxc/cache", "keepassxc/data"})
            std::filesystem::create_directories(folder_ / folder);
        testsupport::writeBytes(folder_ / "keepassxc/keepassxc.ini", kSettings);
        services = std::make_unique<PlatformDesktopServices>();
    }

    [[nodiscard]] std::vector<std::string> keePassXCEnvironment() const {
        return {"HOME=" + folder_ / "keepassxc/home", "XDG_CONFIG_HOME=" + folder_ / "keepassxc/config",
                "XDG_CACHE_HOME=" + folder_ / "keepassxc/cache",
                "XDG_DATA_HOME=" + folder_ / "keepassxc/data", "QT_QPA_PLATFORM=xcb"};
    }

    /// Runs keepassxc-cli with the arguments, the password on its standard input as many times as
    /// it asks for it; whether it succeeded.
    bool keePassXCCLI(const std::vector<std::string>& arguments, int passwords) {
        std::string command = "env";
        for (const std::string& variable : keePassXCEnvironment())
            command += " " + quoted(variable);
        command += " keepassxc-cli";
        for (const std::string& argument : arguments)
            command += " " + quoted(argument);
        FILE* pipe = ::popen((command + " >/dev/null 2>&1").c_str(), "w");
        if (pipe == nullptr) return false;
        for (int count = 0; count < passwords; ++count)
            std::fputs((std::string(kPassword) + "\n").c_str(), pipe);
        return ::pclose(pipe) == 0;
    }

    /// KeePassXC started on its own settings, with the files it opens.
    std::unique_ptr<Program> startKeePassXC(std::vector<std::string> files = {}) {
        std::vector<std::string> arguments{"--config", folder_ / "keepassxc/keepassxc.ini", "--localconfig",
                                           folder_ / "keepassxc/keepassxc-local.ini"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        return std::make_unique<Program>("/usr/bin/keepassxc", keePassXCEnvironment(), arguments);
    }

    static std::string quoted(const std::string& text) {
        std::string result = "'";
        for (char c : text)
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return result + "'";
    }

    /// The element focused in the frontmost application, when it belongs to KeePassXC.
    std::optional<ElementSnapshot> keePassXCFocus() {
        auto focused = services->focusedElement();
        if (!focused || focused->appName != "KeePassXC") return std::nullopt;
        return focused;
    }

    /// The frame of KeePassXC's control with the role and title in its window with the title.
    std::optional<Rect> controlFrame(std::string_view window, const std::string& role,
                                     const std::string& title) {
        ElementSnapshot control;
        control.appName = "KeePassXC";
        control.windowTitle = std::string(window);
        control.role = role;
        control.title = title;
        return services->find(control, std::stop_token());
    }

    /// A person's click in the middle of the frame: the pointer comes to rest there before the press.
    /// Where a dialog's password field is, with its show switch and the button that ends the dialog.
    struct PasswordDialog {
        Rect field;
        Rect toggle;
        Rect button;
    };
    /// The dialog in the window opens with its password field focused and hidden; the switch found is
    /// that field's own (a key file's field has one too).
    void findPasswordDialog(std::string_view window, const std::string& button, PasswordDialog& found) {
        std::optional<ElementSnapshot> focused;
        ASSERT_TRUE(eventually([&] {
            return (focused = keePassXCFocus()) && focused->isSecure && focused->frame;
        })) << "the password field of "
            << window << " never had the focus";
        const auto toggle = controlFrame(window, "AXCheckBox", std::string(kToggle));
        const auto ending = controlFrame(window, "AXButton", button);
        ASSERT_TRUE(toggle && ending) << "the password switch or " << button << " is not in " << window;
        ASSERT_TRUE(focused->frame->contains({toggle->midX(), toggle->midY()}));
        found = {*focused->frame, *toggle, *ending};
    }

    static void click(const Rect& frame) {
        (void)output({"xdotool", "mousemove", "--sync", std::to_string(std::lround(frame.midX())),
                      std::to_string(std::lround(frame.midY()))});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)output({"xdotool", "click", "1"});
    }

    /// Waits until the field with the frame has the focus, shown as plain text or hidden as asked.
    bool focusOn(const Rect& frame, bool hidden) {
        return eventually([&] {
            const auto focused = keePassXCFocus();
            return focused && focused->frame == frame && focused->isSecure == hidden;
        });
    }

    /// A person's look at the window after a click or before typing.
    static void look() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

    /// The run history's file, parsed; an empty array while there is none.
    [[nodiscard]] JSONValue history() const {
        const std::string path = dataFolder() + "/run-history.json";
        if (!std::filesystem::exists(path)) return JSONValue::Array{};
        return JSONValue::parse(testsupport::readBytes(path));
    }

    /// Checks the steps of a workflow the recording wrote (`where` names its copy): the typing is a
    /// secure step, and no piece of the password is in any step's name, text or other property.
    void checkSteps(const std::string& bytes, const std::string& where) {
        const Workflow workflow = Workflow::decode(bytes);
        const std::vector<std::string> texts = testsupport::stepTexts(workflow.activities);
        SCOPED_TRACE(where + ", every step: " + testing::PrintToString(texts));
        bool secure = false;
        for (std::size_t at = 0; at < workflow.activities.size(); ++at) {
            const Activity& step = workflow.activities[at];
            EXPECT_EQ(passwordPiece(texts[at], 2), "") << where << ": " << texts[at];
            // The password is the only typing: any text in the clear, however short, is a piece of it.
            if (step.type() == "type") {
                EXPECT_FALSE(step.enabled()) << where << ": " << texts[at];
                const JSONValue* text = step.property("text");
                EXPECT_TRUE(text == nullptr || text->asString() == nullptr || text->asString()->empty())
                    << where << ": " << texts[at];
            }
            if (step.property("sensitive") != nullptr) {
                secure = true;
                EXPECT_EQ(step.type(), "type") << where << ": " << texts[at];
                EXPECT_EQ(step.name(), "Type securely (excluded, text not recorded)") << where;
                EXPECT_FALSE(step.enabled()) << where << ": " << texts[at];
            }
        }
        EXPECT_TRUE(secure) << where << " holds no secure step: " << testing::PrintToString(texts);
    }

    /// Every string of the JSON value, and of any Base64 document held in one, decoded.
    void checkStrings(const JSONValue& value, const std::string& where) {
        if (const std::string* text = value.asString()) {
            const auto copy = text->size() >= 16 ? WorkflowCopy::fromBase64(*text) : std::nullopt;
            if (!copy) {
                EXPECT_EQ(passwordPiece(*text, 3), "") << where << ": " << *text;
                return;
            }
            // Base64 itself holds pieces of three by chance; its decoded bytes may not.
            const std::string bytes = copy->bytes();
            EXPECT_EQ(passwordPiece(bytes, 3), "") << where << ", decoded: " << bytes;
            try {
                checkStrings(JSONValue::parse(bytes), where + ", decoded");
            } catch (const std::exception&) {
            }
        } else if (const JSONValue::Array* items = value.asArray()) {
            for (const JSONValue& item : *items)
                checkStrings(item, where);
        } else if (const JSONObject* object = value.asObject()) {
            for (const auto& [key, member] : *object) {
                EXPECT_EQ(passwordPiece(key, 3), "") << where << ": key " << key;
                checkStrings(member, where);
            }
        }
    }

    /// Every file the program keeps, as bytes and, for JSON, every string with any Base64 document in
    /// one decoded.
    void checkEveryFile() {
        std::size_t files = 0;
        for (const std::string& folder : {folder_ / "data", folder_ / "config", folder_ / "home"}) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (!entry.is_regular_file()) continue;
                ++files;
                const std::string path = entry.path().string();
                const std::string bytes = testsupport::readBytes(path);
                EXPECT_EQ(passwordPiece(bytes, 6), "") << path;
                try {
                    checkStrings(JSONValue::parse(bytes), path);
                } catch (const std::exception&) {
                }
            }
        }
        EXPECT_GE(files, 2u);
    }

    std::unique_ptr<PlatformDesktopServices> services;
};

class KeePassXCRecordingX11Test : public KeePassXCProgramTest, public testing::WithParamInterface<Variant> {
protected:
    std::string database = folder_ / "keepassxc/vault.kdbx";
};

TEST_P(KeePassXCRecordingX11Test, TheMasterPasswordTypedWithItsFieldShownIsASecureStepAndNowhereInTheData) {
    ASSERT_TRUE(
        keePassXCCLI({"db-create", "--quiet", "--set-password", "--decryption-time", "100", database}, 2))
        << "keepassxc-cli made no database";
    Program program(testsupport::kProgram, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    const std::string project = newProject(window);
    ASSERT_FALSE(project.empty());
    const std::string created = testsupport::readBytes(project);

    const auto started = startKeePassXC({database});
    Program& keePassXC = *started;
    const std::string vault = waitForWindow(keePassXC, literalPattern(kLocked));
    ASSERT_FALSE(vault.empty());
    PasswordDialog dialog;
    ASSERT_NO_FATAL_FAILURE(findPasswordDialog(kLocked, "Unlock", dialog));
    const Rect& field = dialog.field;

    ASSERT_NO_FATAL_FAILURE(startRecording(program, window));
    // A person's pace: a look at the dialog after each click, the keys 100 ms apart.
    look();
    for (const Move move : GetParam().moves) {
        switch (move) {
        case Move::clickField:
            click({field.x + 40, field.y, 40, field.height});
            ASSERT_TRUE(focusOn(field, true)) << "the click did not focus the hidden field";
            break;
        case Move::show:
            click(dialog.toggle);
            ASSERT_TRUE(focusOn(field, false)) << "the switch did not show the password";
            break;
        case Move::hide:
            click(dialog.toggle);
            ASSERT_TRUE(focusOn(field, true)) << "the switch did not hide the password";
            break;
        case Move::typePassword:
            (void)output({"xdotool", "type", "--delay", "100", std::string(kPassword)});
            break;
        case Move::clickUnlock:
            click(dialog.button);
            break;
        }
        look();
    }
    // KeePassXC's own word that the password it was given is the database's.
    EXPECT_FALSE(waitForWindow(keePassXC, literalPattern(kUnlocked)).empty()) << "KeePassXC did not unlock";
    ASSERT_NO_FATAL_FAILURE(stopRecording(program, project, created));
    checkSteps(testsupport::readBytes(project), "the project");

    // Locked again and the recording run: with no password to type, the run cannot unlock it; the
    // run keeps a copy of the workflow in the history.
    press(vault, "ctrl+l");
    ASSERT_FALSE(waitForWindow(keePassXC, literalPattern(kLocked)).empty())
        << "KeePassXC did not lock; the windows shown:\n"
        << windowsShown();
    press(visibleWindow(program.pid()), "ctrl+r");
    const auto recorded = [&] { return history().isArray() && history().asArray()->size() == 1; };
    // The window goes away while the run runs: a key that did not start it is told from a run that
    // did not end.
    ASSERT_TRUE(eventually([&] { return visibleWindow(program.pid()).empty() || recorded(); }))
        << "the run did not start; the windows shown:\n"
        << windowsShown();
    ASSERT_TRUE(eventually(recorded, std::chrono::minutes(3))) << "no run record; the windows shown:\n"
                                                               << windowsShown();
    // KeePassXC's own answer to the Unlock the run clicked with the field left empty.
    EXPECT_FALSE(waitForWindow(keePassXC, literalPattern(kRefused)).empty())
        << "the run's Unlock had no answer";
    EXPECT_TRUE(visibleWindow(keePassXC.pid(), literalPattern(kUnlocked)).empty())
        << "the run unlocked KeePassXC";
    ASSERT_TRUE(eventually([&] { return !visibleWindow(program.pid()).empty(); }));
    press(visibleWindow(program.pid()), "ctrl+q");
    EXPECT_EQ(program.waitForExit(), 0);

    // The history's copies, decoded as the program decodes them.
    const std::string historyText = testsupport::readBytes(dataFolder() + "/run-history.json");
    const auto records = RunHistoryStore::readRecords(historyText);
    ASSERT_TRUE(records && records->size() == 1);
    checkSteps(records->front().workflow.bytes(), "the history's copy");

    checkEveryFile();
}

using KeePassXCWizardRecordingX11Test = KeePassXCProgramTest;

// A new database's password and its confirmation typed with the switch on, which shows both fields: the
// confirmation field was never seen hidden while recording, but it took the password all the same.
TEST_F(KeePassXCWizardRecordingX11Test,
       BothPasswordFieldsTypedWithTheSwitchOnAreSecureStepsAndNowhereInTheData) {
    Program program(testsupport::kProgram, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    const std::string project = newProject(window);
    ASSERT_FALSE(project.empty());
    const std::string created = testsupport::readBytes(project);

    const auto keePassXC = startKeePassXC();
    const std::string welcome = waitForWindow(*keePassXC, "KeePassXC");
    ASSERT_FALSE(welcome.empty());
    press(welcome, "ctrl+shift+n");
    const std::string wizard = waitForWindow(*keePassXC, literalPattern(kWizard));
    ASSERT_FALSE(wizard.empty());
    // The name and the encryption pages as they come; the credentials page focuses its password field.
    press(wizard, "Return");
    press(wizard, "Return");
    PasswordDialog dialog;
    ASSERT_NO_FATAL_FAILURE(findPasswordDialog(kWizard, "Done", dialog));
    const Rect& field = dialog.field;

    ASSERT_NO_FATAL_FAILURE(startRecording(program, window));
    look();
    click({field.x + 40, field.y, 40, field.height});
    ASSERT_TRUE(focusOn(field, true)) << "the click did not focus the hidden field";
    look();
    click(dialog.toggle);
    ASSERT_TRUE(focusOn(field, false)) << "the switch did not show the password";
    look();
    (void)output({"xdotool", "type", "--delay", "100", std::string(kPassword)});
    look();
    // The confirmation field lies under the password's, shown as well.
    click({field.x + 40, field.maxY() + 10, 40, field.height});
    ASSERT_TRUE(eventually([&] {
        const auto now = keePassXCFocus();
        return now && now->frame && !now->isSecure && now->frame->y > field.maxY();
    })) << "the click did not focus the shown confirmation field";
    look();
    (void)output({"xdotool", "type", "--delay", "100", std::string(kPassword)});
    look();
    click(dialog.button);
    const std::string saveAs = waitForWindow(*keePassXC, literalPattern(kSaveAs));
    ASSERT_FALSE(saveAs.empty()) << "the wizard did not take the password";
    ASSERT_NO_FATAL_FAILURE(stopRecording(program, project, created));

    // Saved under the name it offers, the new database opens with the password: both fields had it.
    press(saveAs, "Return");
    const std::string saved = folder_ / "keepassxc/home/Passwords.kdbx";
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(saved); })) << "KeePassXC saved no database";
    EXPECT_TRUE(eventually([&] {
        return keePassXCCLI({"ls", "--quiet", saved}, 1);
    })) << "the database KeePassXC made does not open with the password";

    checkSteps(testsupport::readBytes(project), "the project");
    press(visibleWindow(program.pid()), "ctrl+q");
    EXPECT_EQ(program.waitForExit(), 0);
    checkEveryFile();
}

INSTANTIATE_TEST_SUITE_P(Unlock, KeePassXCRecordingX11Test, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) { return info.param.name; });

} // namespace
} // namespace vantrel
