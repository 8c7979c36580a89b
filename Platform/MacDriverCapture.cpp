// Platform/MacDriverCapture.cpp: screenshots of screen regions, text recognition and stored credentials.
#include "Platform/MacDriver.h"
#include "Platform/PermissionChecks.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Screens.h"
#include "Platform/SecretStore.h"
#include "Platform/TextRecognizer.h"
#include "Platform/Workspace.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace vantrel {

namespace {

constexpr const char* kNoDisplay = "Screenshots and OCR need an X11 display.";

// The rectangle with a positive size (a negative side flipped over its origin), its numbers truncated
// toward zero.
[[nodiscard]] Rect capturedArea(const Rect& rect) {
    Rect standard = rect;
    if (standard.width < 0) {
        standard.x += standard.width;
        standard.width = -standard.width;
    }
    if (standard.height < 0) {
        standard.y += standard.height;
        standard.height = -standard.height;
    }
    return Rect{std::trunc(standard.x), std::trunc(standard.y), std::trunc(standard.width),
                std::trunc(standard.height)};
}

[[nodiscard]] Rect united(const Rect& a, const Rect& b) {
    const double minX = std::min(a.x, b.x);
    const double minY = std::min(a.y, b.y);
    return Rect{minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY};
}

// Removes the hidden temporary file unless it was moved onto the destination.
class TemporaryCapture {
public:
    explicit TemporaryCapture(std::string path)
        : m_path(std::move(path)) {}
    TemporaryCapture(const TemporaryCapture&) = delete;
    TemporaryCapture& operator=(const TemporaryCapture&) = delete;
    ~TemporaryCapture() {
        if (m_kept) return;
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    [[nodiscard]] const std::string& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

[[nodiscard]] std::vector<std::string_view> splitAtWhitespace(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (!isBlank(text.substr(bounds[i], bounds[i + 1] - bounds[i]))) continue;
        if (bounds[i] > start) words.push_back(text.substr(start, bounds[i] - start));
        start = bounds[i + 1];
    }
    if (start < text.size()) words.push_back(text.substr(start));
    return words;
}

} // namespace

void MacDriver::screenshot(const ScreenshotRegion& region, const std::string& path, std::stop_token stop) {
    throwIfStopped(stop);
    const std::vector<ScreenInfo> screens = m_desktop.screens.screens();
    if (screens.empty() || !m_desktop.permissions.isGranted(Permission::screenRecording))
        throw StepFailure(kNoDisplay);
    Rect area;
    switch (region.kind) {
    case ScreenshotRegion::Kind::rect:
        area = region.area;
        break;
    case ScreenshotRegion::Kind::fullscreen:
        area = screens.front().frame;
        for (const ScreenInfo& screen : screens)
            area = united(area, screen.frame);
        break;
    case ScreenshotRegion::Kind::activeWindow: {
        std::optional<Rect> frame;
        if (const auto pid = m_desktop.workspace.focusedProcess()) {
            const AXElement application = m_desktop.accessibility.applicationElement(*pid);
            if (const auto window = m_inspector.element(application, kAXFocusedWindow))
                frame = m_inspector.frame(*window);
        }
        if (!frame) throw StepFailure("Active window bounds are unavailable.");
        area = *frame;
        break;
    }
    }
    const std::filesystem::path destination(path);
    const std::filesystem::path folder = destination.parent_path();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path hidden = folder / (".orvo-" + uppercased(makeUUID()) + ".png");
    TemporaryCapture temporary(hidden.string());
    if (!m_desktop.capture.capture(capturedArea(area), temporary.path()) ||
        !std::filesystem::exists(temporary.path(), ignored)) {
        throw StepFailure("The screen could not be captured.");
    }
    throwIfStopped(stop);
    // A rename replaces an existing destination in one step; it fails (and the error passes through)
    // only for a destination that is a folder or lies on another file system.
    std::filesystem::rename(temporary.path(), destination);
    temporary.keep();
}

std::vector<OCRWord> MacDriver::recognizeText(const std::string& imagePath, std::string_view language,
                                              std::stop_token stop) {
    throwIfStopped(stop);
    TextRecognizer& engine = m_desktop.textRecognition;
    const std::string code = lowercased(language);
    std::string selected;
    if (std::find(std::begin(kRecognitionLanguages), std::end(kRecognitionLanguages), code) !=
        std::end(kRecognitionLanguages)) {
        if (!engine.hasLanguage(code))
            throw StepFailure("Text recognition for \u201C" + code + "\u201D is not installed.");
        selected = code;
    } else {
        // Any other code lets the engine choose among every table language it has; the code itself
        // never reaches the engine, so it cannot name a file.
        for (const std::string_view candidate : kRecognitionLanguages) {
            if (!engine.hasLanguage(candidate)) continue;
            if (!selected.empty()) selected += "+";
            selected += candidate;
        }
    }
    const auto lines = engine.recognize(imagePath, selected, stop);
    if (!lines) throw StepFailure("The image could not be read.");
    std::vector<OCRWord> words;
    for (const RecognizedLine& line : *lines) {
        for (const RecognizedWord& word : line.words) {
            for (const std::string_view piece : splitAtWhitespace(word.text))
                words.push_back(OCRWord{std::string(piece), line.confidence * 100, word.frame});
        }
    }
    return words;
}

Credential MacDriver::credential(std::string_view name, std::stop_token stop) {
    for (const SecretLookup lookup : {SecretLookup::service, SecretLookup::server, SecretLookup::label}) {
        throwIfStopped(stop);
        const SecretResult result = m_desktop.secrets.find(lookup, name, stop);
        if (result.status == SecretResult::Status::denied)
            throw StepFailure("Access to the keyring item was not allowed.");
        if (result.status == SecretResult::Status::found && isValidUTF8(result.secret))
            return Credential{result.account.value_or(""), result.secret};
    }
    const std::string quoted = "\u201C" + std::string(name) + "\u201D";
    throw StepFailure("Credential " + quoted +
                      " was not found in the keyring. Add it in your keyring manager " +
                      "(for example Passwords and Keys) with " + quoted + " as its name.");
}

} // namespace vantrel
