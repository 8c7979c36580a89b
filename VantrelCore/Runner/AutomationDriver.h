// Runner/AutomationDriver.h: the only road from the runner to the desktop, and the values that cross it.
#pragma once

#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Recording/Geometry.h"
#include "VantrelCore/Recording/OCRText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class ElementSnapshot;

/// The live counterpart of a recorded element. Its functions may be called from any thread, at any
/// time after the lookup. `focus` gives the element keyboard focus and tells whether that worked.
/// `show` brings the element into view where its toolkit can (a row scrolled into its list) and gives
/// its frame then; absent when it has gone. `isAt` tells whether the element under the screen point is
/// this element or lies inside it, as a click there would find it. `reveal` is `show` for an element
/// about to be clicked: it may also do what that click would do anyway (give the element the focus,
/// and with it the selection of its list) and turn the wheel over the list that holds it, so it brings
/// rows into view that `show` cannot; a hover changes nothing in the application, so it never uses it.
/// A driver that cannot tell leaves `show`, `isAt` and `reveal` empty: the element then counts as
/// shown at `frame`, every point as on it; without `reveal` a click uses `show`.
struct ResolvedTarget {
    Rect frame;
    std::function<bool()> focus;
    std::function<std::optional<Rect>()> show = {};
    std::function<bool(Point)> isAt = {};
    std::function<std::optional<Rect>()> reveal = {};
};

/// What the driver reports about a live element.
struct ElementInfo {
    std::optional<std::string> value; // withheld for secure fields
    std::optional<std::string> title;
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<std::string> identifier;
    std::optional<std::string> descriptionText;
    std::optional<std::string> windowTitle;
    std::int32_t processId = 0;
    bool enabled = false;
    std::optional<Rect> frame;
    bool isSecure = false;

    /// One attribute by name (any letter case) as text, never absent: "text"/"value" give the value
    /// when not empty, else the title; unknown names give that same text.
    [[nodiscard]] std::string attribute(std::string_view name) const;
    bool operator==(const ElementInfo&) const = default;
};

/// Which part of the screen a screenshot covers.
struct ScreenshotRegion {
    enum class Kind { rect, fullscreen, activeWindow };
    Kind kind = Kind::fullscreen;
    Rect area; // only for `rect`

    [[nodiscard]] static ScreenshotRegion rect(const Rect& area) { return {Kind::rect, area}; }
    [[nodiscard]] static ScreenshotRegion fullscreen() { return {Kind::fullscreen, {}}; }
    [[nodiscard]] static ScreenshotRegion activeWindow() { return {Kind::activeWindow, {}}; }
    /// Same case, and for `rect` equal rectangles.
    bool operator==(const ScreenshotRegion& other) const {
        return kind == other.kind && (kind != Kind::rect || area == other.area);
    }
};

/// A dialog to show to the user.
struct DialogRequest {
    std::string title;
    std::string message;
    std::string kind; // "message", "text", "password", "number" or "dropdown"
    std::vector<std::string> options;
    std::vector<std::string> buttons;
    std::string defaultValue;
    std::string icon; // "error", "warning", or anything else for information
    bool operator==(const DialogRequest&) const = default;
};

/// A stored credential.
struct Credential {
    std::string user;
    std::string password;
    bool operator==(const Credential&) const = default;
};

/// The desktop operations of one run. Implementations must be usable from any thread and fail with
/// `StepFailure` carrying one user sentence. Every operation that may wait takes the run's stop token
/// and returns or throws `Cancelled` promptly when it is stopped. Not finding something is a result
/// (absent, false), not a failure. Operations from `elementInfo` on have defaults: the defaults of
/// `elementInfo` to `prompt` fail with a fixed message, `pause` lets the run continue.
class AutomationDriver {
public:
    using VariableList = std::vector<std::pair<std::string, std::string>>;

    AutomationDriver() = default;
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;
    virtual ~AutomationDriver() = default;

    /// Finds the live element, trying again until the time-out in seconds has passed (negative: one try).
    virtual std::optional<ResolvedTarget> resolve(const ElementSnapshot& element, double timeout,
                                                  std::stop_token stop) = 0;
    /// Brings the application to the front; true when it is frontmost afterwards.
    virtual bool activate(const std::optional<std::string>& bundleId,
                          const std::optional<std::string>& appName, std::stop_token stop) = 0;
    virtual void click(Point at, MouseButton button, bool doubleClick, std::stop_token stop) = 0;
    virtual void move(Point to, std::stop_token stop) = 0;
    /// Types the text character by character, waiting the delay in seconds after each.
    virtual void type(std::string_view text, double perCharacterDelay, std::stop_token stop) = 0;
    /// Fails when the chord's key has no key code.
    virtual void press(const KeyChord& chord, std::stop_token stop) = 0;
    /// The point (0, 0) means the pointer's current position.
    virtual void scroll(Point at, std::string_view direction, double pixels, std::stop_token stop) = 0;
    virtual void openApplication(std::string_view application, const std::vector<std::string>& arguments,
                                 std::stop_token stop) = 0;
    virtual void closeApplication(const std::optional<std::string>& processName,
                                  const std::optional<std::string>& windowTitle, bool force,
                                  std::stop_token stop) = 0;
    /// Match mode "exact", "startsWith" or anything else for "contains", all ignoring case.
    virtual bool activateWindow(std::string_view title, std::string_view match, std::stop_token stop) = 0;
    virtual bool windowExists(std::string_view title, std::string_view match, std::stop_token stop) = 0;
    virtual void openURL(std::string_view url, std::stop_token stop) = 0;
    /// "" when the clipboard holds no text.
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view text) = 0;
    /// Returns when the user has dismissed the message.
    virtual void showMessage(std::string_view title, std::string_view message, std::stop_token stop) = 0;

    virtual std::optional<ElementInfo> elementInfo(const ElementSnapshot& element, double timeout,
                                                   std::stop_token stop);
    virtual void setValue(const ElementSnapshot& element, std::string_view value, double timeout,
                          std::stop_token stop);
    virtual void setChecked(const ElementSnapshot& element, bool checked, double timeout,
                            std::stop_token stop);
    virtual void selectItem(const ElementSnapshot& element, std::string_view item, double timeout,
                            std::stop_token stop);
    virtual void drag(Point from, Point to, double duration, std::stop_token stop);
    /// Action "minimize", "restore", "maximize", "move" (frame origin) or "resize" (frame size).
    virtual void windowAction(std::string_view title, std::string_view action, const Rect& frame,
                              std::stop_token stop);
    /// Writes a PNG image of the region to the file.
    virtual void screenshot(const ScreenshotRegion& region, const std::string& path, std::stop_token stop);
    virtual std::vector<OCRWord> recognizeText(const std::string& imagePath, std::string_view language,
                                               std::stop_token stop);
    virtual Credential credential(std::string_view name, std::stop_token stop);
    /// The chosen button's value or the entered text; absent when the user chose to stop the run.
    virtual std::optional<std::string> prompt(const DialogRequest& request, std::stop_token stop);
    /// The breakpoint pause: true to continue, false to stop the run.
    virtual bool pause(std::string_view stepName, std::string_view prompt, const VariableList& variables,
                       std::stop_token stop);
};

} // namespace vantrel
