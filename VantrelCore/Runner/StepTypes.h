// Runner/StepTypes.h: the one table of step types: which handler runs each type and every rule the step
// loop, the pre-run check, the browser routing, the application and the editor apply to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel {

/// The handler a step goes to. The runner's own steps and every family above it each have one; the
/// layer above the families registers theirs in `StepHandlers`.
enum class StepFamily : std::uint8_t {
    comment,
    breakpoint,
    log,
    delay,
    setVariable,
    math,
    environment,
    condition,
    loop,
    tryCatch,
    loopBreak,
    loopContinue,
    text,
    fileData,
    collection,
    date,
    forEachRow,
    table,
    http,
    process,
    excel,
    database,
    mail,
    invokeWorkflow,
    browserScope,
    navigateURL,
    browserOnly,
    desktop,
    /// Not a row's family: a browser-target step inside Open Browser goes to the open session.
    browserSession,
};
inline constexpr std::size_t kStepFamilyCount = static_cast<std::size_t>(StepFamily::browserSession) + 1;

/// A labelled child list of a container type: the key of the list and the label the editor shows
/// above it.
struct StepBranch {
    std::string_view key;
    std::string_view label;
    bool operator==(const StepBranch&) const = default;
};

/// What a container's own child list (`Activity::scopeChildren`) runs inside, as the pre-run check
/// counts the enclosing scopes.
enum class ChildScope : std::uint8_t {
    none,
    /// A loop body: "break" and "continue" may stand in it.
    loop,
    /// An application's window: browser steps inside it are outside any Open Browser again.
    application,
    /// An Open Browser session.
    browser,
};

/// Where a step inside Open Browser runs.
enum class BrowserRoute : std::uint8_t {
    /// With its family, as anywhere else.
    family,
    /// Always in the open session.
    session,
    /// In the open session unless the step itself points at the desktop; the browser family decides
    /// (`WebDriverSession::isBrowserTarget`).
    byTarget,
};

/// Whether the pre-run check asks a step of the type for a picked target (the pointer types, which
/// otherwise fall back to screen coordinates), and how much a missing one weighs.
enum class TargetCheck : std::uint8_t {
    none,
    /// A step without a target or coordinates is reported, and still runs.
    warns,
    /// A step without a target or coordinates does not run.
    blocks,
};

/// The form of the step editor for a type. `generic` builds the rows from the catalog's fields (after
/// the target block for a targeted type); each other form is built by hand for its one type, and the
/// editor handles every form in one switch, so a form without rows does not compile.
enum class EditorForm : std::uint8_t {
    generic,
    click,
    type,
    hotkey,
    scroll,
    hover,
    delay,
    openApplication,
    closeApplication,
    focusWindow,
    waitWindow,
    navigateURL,
    setVariable,
    clipboard,
    messageBox,
    log,
    comment,
};

/// One row of the table: an exact type, or a prefix that takes every type beginning with it. Everything
/// the code knows about a type that is not text for the user; the catalog holds the user's texts.
struct StepType {
    std::string_view name;
    StepFamily family = StepFamily::desktop;
    bool isPrefix = false;
    /// One of the types this system runs (the pre-run check refuses the rest).
    bool isSupported = false;
    /// The minimum gap is slept after a successful step of this type.
    bool isUserInterface = false;
    /// No default execution budget.
    bool isUnbudgeted = false;
    BrowserRoute browserRoute = BrowserRoute::family;
    /// Acts on other applications' elements or input: a run with such a step enabled, at any depth,
    /// needs Accessibility and hides the application while it runs.
    bool needsAccessibility = false;
    /// Its target is picked on screen rather than typed: the step editor shows its target block.
    bool isTargeted = false;
    TargetCheck targetCheck = TargetCheck::none;
    /// The Lite workspace shows and edits it as Advanced does (other types are drawn reduced there).
    bool isLiteVisible = false;
    /// The step editor's form for the type.
    EditorForm editorForm = EditorForm::generic;
    /// A card shows its branches even when they are empty (outside Lite).
    bool showsEmptyBranches = false;
    ChildScope childScope = ChildScope::none;
    /// The labelled child lists the editor offers, in order; empty for types that hold no steps.
    std::span<const StepBranch> branches;

    /// Always runs in the open session inside Open Browser.
    [[nodiscard]] bool isBrowserTarget() const { return browserRoute == BrowserRoute::session; }
    /// The step editor builds its rows by hand rather than from the catalog's fields.
    [[nodiscard]] bool hasOwnEditor() const { return editorForm != EditorForm::generic; }
};

/// The table. Thread: any; immutable.
class StepTypes {
public:
    StepTypes() = delete;

    /// Every row: the supported types in their fixed order, then the prefixes in the order they are
    /// tried. An exact row always wins over a prefix; the table never has an exact type that an
    /// earlier prefix would take, so this is the same as trying the rows in dispatch order.
    [[nodiscard]] static std::span<const StepType> all();
    /// The row that takes the type; the unknown row (desktop family, no flags) for a type nothing
    /// names (the desktop handler reports types it does not know).
    [[nodiscard]] static const StepType& of(std::string_view type);
    /// The exact row of the type, or null (prefix rows do not count).
    [[nodiscard]] static const StepType* exact(std::string_view type);
    /// The place of the row in `all()`, or nothing for the unknown row.
    [[nodiscard]] static std::optional<std::size_t> indexOf(const StepType& row);

    [[nodiscard]] static bool isUserInterface(std::string_view type) { return of(type).isUserInterface; }
    [[nodiscard]] static bool isUnbudgeted(std::string_view type) { return of(type).isUnbudgeted; }
    [[nodiscard]] static bool isBrowserTarget(std::string_view type) { return of(type).isBrowserTarget(); }
    /// Only valid inside Open Browser.
    [[nodiscard]] static bool isBrowserOnly(std::string_view type) {
        return of(type).family == StepFamily::browserOnly;
    }
    [[nodiscard]] static bool isSupported(std::string_view type);
};

} // namespace vantrel
