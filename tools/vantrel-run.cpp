// tools/vantrel-run.cpp: runs a workflow file headless and prints its run events as JSON lines.
//
// Usage: vantrel-run FILE
// Prints one compact JSON object per run event, then the outcome. Exit status: 0 completed, 1 failed,
// 2 stopped (SIGINT or SIGTERM stops the run), 3 when the file cannot be loaded.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace vantrel;

constexpr std::size_t kLargestWorkflowFile = std::size_t{256} << 20;

// There is no desktop here: every operation that would act on one fails with one clear sentence.
class HeadlessDriver : public AutomationDriver {
public:
    std::optional<ResolvedTarget> resolve(const ElementSnapshot&, double, std::stop_token) override {
        fail();
    }
    bool activate(const std::optional<std::string>&, const std::optional<std::string>&,
                  std::stop_token) override {
        return false;
    }
    void click(Point, MouseButton, bool, std::stop_token) override { fail(); }
    void move(Point, std::stop_token) override { fail(); }
    void type(std::string_view, double, std::stop_token) override { fail(); }
    void press(const KeyChord&, std::stop_token) override { fail(); }
    void scroll(Point, std::string_view, double, std::stop_token) override { fail(); }
    void openApplication(std::string_view, const std::vector<std::string>&, std::stop_token) override {
        fail();
    }
    void closeApplication(const std::optional<std::string>&, const std::optional<std::string>&, bool,
                          std::stop_token) override {
        fail();
    }
    bool activateWindow(std::string_view, std::string_view, std::stop_token) override { return false; }
    bool windowExists(std::string_view, std::string_view, std::stop_token) override { return false; }
    void openURL(std::string_view, std::stop_token) override { fail(); }
    std::string clipboardText() override { return m_clipboard; }
    void setClipboardText(std::string_view text) override { m_clipboard = std::string(text); }
    void showMessage(std::string_view, std::string_view, std::stop_token) override { fail(); }

private:
    [[noreturn]] static void fail() {
        throw StepFailure("Desktop actions are not available in a headless run.");
    }

    std::string m_clipboard; // the run worker's own clipboard; nothing outside sees it
};

// One line's fields in the order the documented format lists them (type first); values are written
// as JSON texts, so the line stays valid JSON whatever the texts hold.
using Line = std::vector<std::pair<std::string_view, std::string>>;

Line eventLine(const RunEvent& event) {
    return std::visit(
        [](const auto& e) -> Line {
            using Event = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Event, StepStartedEvent>) {
                return Line{{"type", "stepStarted"}, {"id", e.id}, {"name", e.name}};
            } else if constexpr (std::is_same_v<Event, StepFinishedEvent>) {
                switch (e.outcome.kind) {
                case StepOutcome::Kind::done:
                    return Line{{"type", "stepFinished"}, {"id", e.id}, {"outcome", "done"}};
                case StepOutcome::Kind::skipped:
                    return Line{{"type", "stepFinished"}, {"id", e.id}, {"outcome", "skipped"}};
                case StepOutcome::Kind::failed:
                    break;
                }
                return Line{{"type", "stepFinished"},
                            {"id", e.id},
                            {"outcome", "failed"},
                            {"message", e.outcome.message}};
            } else if constexpr (std::is_same_v<Event, LogEvent>) {
                return Line{{"type", "log"}, {"level", std::string(logLevelText(e.level))}, {"text", e.text}};
            } else {
                return Line{{"type", "variable"}, {"name", e.name}, {"value", e.value.text()}};
            }
        },
        event);
}

Line outcomeLine(const RunOutcome& outcome) {
    switch (outcome.kind) {
    case RunOutcome::Kind::completed:
        return Line{{"type", "outcome"}, {"outcome", "completed"}};
    case RunOutcome::Kind::stopped:
        return Line{{"type", "outcome"}, {"outcome", "stopped"}};
    case RunOutcome::Kind::failed:
        break;
    }
    return Line{{"type", "outcome"},
                {"outcome", "failed"},
                {"stepId", outcome.stepID},
                {"name", outcome.name},
                {"message", outcome.message}};
}

void printLine(const Line& fields) {
    std::string line = "{";
    for (const auto& [key, value] : fields) {
        if (line.size() > 1) line += ',';
        line += JSONValue(key).jsonText();
        line += ':';
        line += JSONValue(value).jsonText();
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Standard output through one buffer kept for the whole run, for lines that carry a variable's value:
// a value (a whole table, say) is written into it piece by piece as JSON string text, never copied whole.
class ValueLineWriter {
public:
    void put(std::string_view text) {
        if (kCapacity - m_size < text.size()) flush();
        if (text.size() > kCapacity) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return;
        }
        std::memcpy(m_buffer.get() + m_size, text.data(), text.size());
        m_size += text.size();
    }

    /// Writes the piece as the inside of a JSON string, exactly as the JSON writer writes string text
    /// (malformed UTF-8 repaired with U+FFFD; a value's pieces hold whole characters).
    void putEscaped(std::string_view piece) {
        if (!isValidUTF8(piece)) {
            putValidEscaped(decodeUTF8Lossy(piece));
        } else {
            putValidEscaped(piece);
        }
    }

    void endLine() {
        put("\n");
        flush();
        std::fflush(stdout);
    }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;
    // The longest escape, \u00XX, is six bytes.
    static constexpr std::size_t kEscapeBytes = 6;

    void putValidEscaped(std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        while (!text.empty()) {
            const std::size_t take = std::min(text.size(), kCapacity / kEscapeBytes);
            char* const start = room(take * kEscapeBytes);
            char* out = start;
            for (const char c : text.substr(0, take)) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte >= 0x20 && c != '"' && c != '\\') {
                    *out++ = c;
                    continue;
                }
                *out++ = '\\';
                switch (byte) {
                case '"':
                    *out++ = '"';
                    break;
                case '\\':
                    *out++ = '\\';
                    break;
                case '\n':
                    *out++ = 'n';
                    break;
                case '\r':
                    *out++ = 'r';
                    break;
                case '\t':
                    *out++ = 't';
                    break;
                case '\b':
                    *out++ = 'b';
                    break;
                case '\f':
                    *out++ = 'f';
                    break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = kHex[byte >> 4];
                    *out++ = kHex[byte & 0x0F];
                }
            }
            m_size += static_cast<std::size_t>(out - start);
            text.remove_prefix(take);
        }
    }

    // Room for `count` more bytes (at most kCapacity), flushing what the buffer holds when it lacks it.
    char* room(std::size_t count) {
        if (kCapacity - m_size < count) flush();
        return m_buffer.get() + m_size;
    }

    void flush() {
        std::fwrite(m_buffer.get(), 1, m_size, stdout);
        m_size = 0;
    }

    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(kCapacity);
    std::size_t m_size = 0;
};

// The line of a variable event, fields in the order of the other lines' format.
void printVariableLine(const VariableEvent& event) {
    static ValueLineWriter writer;
    writer.put(R"({"type":"variable","name":)");
    writer.put(JSONValue(event.name).jsonText());
    writer.put(R"(,"value":")");
    (void)event.value.write([](std::string_view piece) {
        writer.putEscaped(piece);
        return true;
    });
    writer.put("\"}");
    writer.endLine();
}

void printEvent(const RunEvent& event) {
    if (const auto* variable = std::get_if<VariableEvent>(&event)) {
        printVariableLine(*variable);
    } else {
        printLine(eventLine(event));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vantrel-run FILE\n", stderr);
        return 3;
    }
    const std::string path = resolvedPath(argv[1]);
    Workflow workflow;
    try {
        const auto bytes = readRegularFile(path, kLargestWorkflowFile);
        if (!bytes || bytes->size() > kLargestWorkflowFile) {
            std::fprintf(stderr, "vantrel-run: cannot read %s\n", path.c_str());
            return 3;
        }
        workflow = Workflow::decode(*bytes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vantrel-run: %s: %s\n", path.c_str(), error.what());
        return 3;
    }

    // Signals are taken by one thread with sigwait; they are blocked everywhere else, so no work ever
    // happens in a signal handler. SIGUSR1 tells that thread the run is over.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    HeadlessDriver driver;
    WorkflowRunner runner(driver, printEvent);
    runner.workflowFolder = parentPath(path);

    std::atomic<bool> finished = false;
    std::thread signalThread([&] {
        for (;;) {
            int received = 0;
            if (sigwait(&signals, &received) != 0) continue;
            if (received == SIGUSR1) {
                if (finished) return;
                continue;
            }
            runner.requestStop();
        }
    });

    const RunOutcome outcome = runner.run(workflow);
    finished = true;
    pthread_kill(signalThread.native_handle(), SIGUSR1);
    signalThread.join();

    printLine(outcomeLine(outcome));
    switch (outcome.kind) {
    case RunOutcome::Kind::completed:
        return 0;
    case RunOutcome::Kind::failed:
        return 1;
    case RunOutcome::Kind::stopped:
        return 2;
    }
    return 1;
}
