// tools/vantrel-run.cpp: runs a workflow file headless and prints its run events as JSON lines.
//
// Usage: vantrel-run [--desktop] FILE
// Prints one compact JSON object per run event, then the outcome. Exit status: 0 completed, 1 failed,
// 2 stopped (SIGINT or SIGTERM stops the run), 3 when the file cannot be loaded. Without --desktop every
// desktop operation fails; with it they act on the desktop of the current X display through the real
// driver.
#include "Platform/InputSource.h"
#include "Platform/MacDriver.h"
#include "Platform/PermissionChecks.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/ProcessSetup.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <pthread.h>

#include <QApplication>
#include <QMetaObject>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What follows the reverse solidus in the escape of each byte, exactly as the JSON writer escapes string
// text: 0 for a byte written as it is, 'u' for \u00XX.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['\b'] = 'b';
    table['\f'] = 'f';
    return table;
}();

// Standard output through one buffer kept for the whole run, for lines that carry a variable's value:
// a value (a whole table, say) is written into it piece by piece as JSON string text, never copied whole.
// Thread: the run worker.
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
        if (piece.size() > kChunk) {
            putChecked(piece);
            return;
        }
        // A piece that fits one chunk (a table row, say) is written first and checked only when it holds
        // bytes beyond ASCII; malformed, it is taken back and written repaired.
        (void)room(piece.size() * kEscapeBytes + kBlockSpill);
        const std::size_t mark = m_size;
        if (!escape(piece) || isValidUTF8(piece)) return;
        m_size = mark;
        putChecked(decodeUTF8Lossy(piece));
    }

    void endLine() {
        put("\n");
        flush();
        std::fflush(stdout);
    }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;
    // The longest escape, \u00XX, is six bytes, and a block of sixteen is written whole before it is
    // known how much of it counts: a chunk of text always fits the buffer escaped.
    static constexpr std::size_t kEscapeBytes = 6;
    static constexpr std::size_t kBlockSpill = 16;
    static constexpr std::size_t kChunk = (kCapacity - kBlockSpill) / kEscapeBytes;

    void putChecked(std::string_view text) {
        if (!isValidUTF8(text)) {
            putChecked(decodeUTF8Lossy(text));
            return;
        }
        for (; !text.empty(); text.remove_prefix(std::min(text.size(), kChunk))) {
            (void)room(kChunk * kEscapeBytes + kBlockSpill);
            (void)escape(text.substr(0, kChunk));
        }
    }

    // Escapes text of at most kChunk bytes into the room made for it; tells whether any byte lies beyond
    // ASCII.
    bool escape(std::string_view text) {
        char* out = m_buffer.get() + m_size;
        const char* in = text.data();
        const char* const end = in + text.size();
        bool beyondASCII = false;
#if defined(__SSE2__)
        // Sixteen bytes at a time. A block without a byte to escape is copied whole. In a block with some
        // (a table's text has a quotation mark every few bytes), the runs between them are copied sixteen
        // bytes at a time from the input, each overwritten in part by the next escape: no byte-by-byte
        // loop, and no wait on one run before the next.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i lastControl = _mm_set1_epi8(0x1F);
        const auto load = [](const char* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        const auto store = [](char* at, __m128i bytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
        };
        while (end - in >= 16) {
            const __m128i block = load(in);
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                             _mm_cmpeq_epi8(_mm_max_epu8(block, lastControl), lastControl));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
            beyondASCII = beyondASCII || _mm_movemask_epi8(block) != 0;
            if (mask == 0) {
                store(out, block);
                in += 16;
                out += 16;
                continue;
            }
            if (end - in < 32) {
                // Runs are read sixteen bytes at a time: near the end only up to the first escape.
                store(out, block);
                const int plain = __builtin_ctz(mask);
                in += plain;
                out += plain;
                out = escapeByte(*in++, out);
                continue;
            }
            int from = 0;
            do {
                const int at = __builtin_ctz(mask);
                mask &= mask - 1;
                store(out, load(in + from));
                out = escapeByte(in[at], out + (at - from));
                from = at + 1;
            } while (mask != 0);
            store(out, load(in + from));
            out += 16 - from;
            in += 16;
        }
#endif
        for (; in != end; ++in) {
            beyondASCII = beyondASCII || static_cast<unsigned char>(*in) >= 0x80;
            out = escapeByte(*in, out);
        }
        m_size = static_cast<std::size_t>(out - m_buffer.get());
        return beyondASCII;
    }

    static char* escapeByte(char c, char* out) {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        const char code = kEscapes[byte];
        if (code == 0) {
            *out = c;
            return out + 1;
        }
        out[0] = '\\';
        if (code != 'u') {
            out[1] = code;
            return out + 2;
        }
        std::memcpy(out + 1, "u00", 3);
        out[4] = kHex[byte >> 4];
        out[5] = kHex[byte & 0x0F];
        return out + 6;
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

// A run never records nor watches input, and asks for no permission: the desktop's listening and
// permission services stand idle here.
class IdleInputSource final : public InputSource {
public:
    std::unique_ptr<InputListening> listen(std::function<void(const ObservedInput&)>) override {
        return nullptr;
    }
};
class IdlePermissions final : public PermissionChecks {
public:
    bool isGranted(Permission) override { return true; }
    void request(Permission) override {}
    void openSettings(Permission) override {}
};

// Runs the workflow with the driver on this thread; SIGINT and SIGTERM stop it.
RunOutcome runWorkflow(AutomationDriver& driver, const Workflow& workflow, const std::string& path) {
    // Signals are taken by one thread with sigwait; they are blocked everywhere else, so no work ever
    // happens in a signal handler. SIGUSR1 tells that thread the run is over.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);

    WorkflowRunner runner(driver, printEvent, standardStepHandlers());
    RunSettings settings;
    settings.workflowFolder = parentPath(path);

    std::atomic<bool> finished = false;
    std::thread signalThread([&] {
        for (;;) {
            int received = 0;
            if (sigwait(&stopSignals, &received) != 0) continue;
            if (received == SIGUSR1) {
                if (finished) return;
                continue;
            }
            runner.requestStop();
        }
    });

    const RunOutcome outcome = runner.run(workflow, settings);
    finished = true;
    pthread_kill(signalThread.native_handle(), SIGUSR1);
    signalThread.join();
    return outcome;
}

// The real desktop's services belong to Qt's GUI thread, which is this one: the run goes to a thread
// of its own while this one serves them.
RunOutcome runOnDesktop(int argc, char** argv, const Workflow& workflow, const std::string& path) {
    // Without a display the desktop is one without windows, and every operation on it fails.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    IdleInputSource inputSource;
    IdlePermissions permissions;
    X11Desktop desktop(inputSource, permissions);
    MacDriver driver(desktop.desktop());
    RunOutcome outcome;
    std::thread run([&] {
        outcome = runWorkflow(driver, workflow, path);
        QMetaObject::invokeMethod(&application, &QApplication::quit, Qt::QueuedConnection);
    });
    QApplication::exec();
    run.join();
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    prepareProcess();
    const bool onDesktop = argc == 3 && std::strcmp(argv[1], "--desktop") == 0;
    if (argc != 2 && !onDesktop) {
        std::fputs("usage: vantrel-run [--desktop] FILE\n", stderr);
        return 3;
    }
    const std::string path = resolvedPath(argv[argc - 1]);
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

    // Blocked before any thread starts, so every thread (Qt's and the accessibility thread too) inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    RunOutcome outcome;
    if (onDesktop) {
        outcome = runOnDesktop(argc, argv, workflow, path);
    } else {
        HeadlessDriver driver;
        outcome = runWorkflow(driver, workflow, path);
    }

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
