// Runner/StepTypes.h: the one table of step types: which handler runs each type and the rules the step
// loop, the pre-run check and the browser routing apply to it.
#pragma once

#include <cstddef>
#include <cstdint>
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

/// One row of the table: an exact type, or a prefix that takes every type beginning with it.
struct StepType {
    std::string_view name;
    StepFamily family = StepFamily::desktop;
    bool isPrefix = false;
    /// The minimum gap is slept after a successful step of this type.
    bool isUserInterface = false;
    /// No default execution budget.
    bool isUnbudgeted = false;
    /// Inside Open Browser the step belongs to the browser session rather than to its family.
    bool isBrowserTarget = false;
    /// One of the types this system runs (the pre-run check refuses the rest).
    bool isSupported = false;
};

/// The table. Thread: any; immutable.
class StepTypes {
public:
    StepTypes() = delete;

    /// Every row: the supported types in their fixed order, then the prefixes in the order they are
    /// tried. An exact row always wins over a prefix; the table never has an exact type that an
    /// earlier prefix would take, so this is the same as trying the rows in dispatch order.
    [[nodiscard]] static std::span<const StepType> all();
    /// The row that takes the type; the desktop row for a type nothing names (the desktop handler
    /// reports types it does not know).
    [[nodiscard]] static const StepType& of(std::string_view type);
    /// The exact row of the type, or null (prefix rows do not count).
    [[nodiscard]] static const StepType* exact(std::string_view type);

    [[nodiscard]] static bool isUserInterface(std::string_view type) { return of(type).isUserInterface; }
    [[nodiscard]] static bool isUnbudgeted(std::string_view type) { return of(type).isUnbudgeted; }
    [[nodiscard]] static bool isBrowserTarget(std::string_view type) { return of(type).isBrowserTarget; }
    /// Only valid inside Open Browser.
    [[nodiscard]] static bool isBrowserOnly(std::string_view type) {
        return of(type).family == StepFamily::browserOnly;
    }
    [[nodiscard]] static bool isSupported(std::string_view type);
};

} // namespace vantrel
