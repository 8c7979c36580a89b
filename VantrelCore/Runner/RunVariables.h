// Runner/RunVariables.h: the variable store of one run, and placeholder resolution.
#pragma once

#include "VantrelCore/Runner/VariableValue.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel {

/// Values under names that ignore letter case (Unicode lower-case key), their display names (first
/// spelling stored), and the names whose values are masked when shown. A value may be kept as a parsed
/// form (`VariableValue`); every operation that gives text gives exactly the text it stands for.
/// Thread: any; `m_mutex` guards every field. No operation calls another under the lock, and no text of
/// a kept form is written under it.
class RunVariables {
public:
    explicit RunVariables(const std::map<std::string, std::string>& initial = {});
    RunVariables(const RunVariables&) = delete;
    RunVariables& operator=(const RunVariables&) = delete;

    /// The text of the name's value (a kept form's text written first, when nobody has read it yet).
    [[nodiscard]] std::optional<std::string> get(std::string_view name) const;
    /// The name's value itself, shared and not copied: a kept form stays available to the caller.
    [[nodiscard]] std::optional<VariableValue> value(std::string_view name) const;
    /// Stores the value; the first spelling of a key becomes its display name. A value stored as plain
    /// text replaces any kept form, so a kept form always describes the value the name holds now.
    void set(std::string_view name, VariableValue value);
    /// Removes the value and the display name (not the sensitive mark).
    void remove(std::string_view name);
    [[nodiscard]] bool contains(std::string_view name) const;

    void markSensitive(std::string_view name);
    [[nodiscard]] bool isSensitive(std::string_view name) const;
    /// The clear values of every sensitive variable that has a non-empty value (for masking text).
    [[nodiscard]] std::vector<std::string> sensitiveValues() const;

    /// Every variable as (display name, value), ascending by key in code-point order; one snapshot.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> all() const;

    /// Replaces {{name}} and ${name} placeholders with values (one pass, unknown names kept as written).
    [[nodiscard]] std::string resolve(std::string_view text) const;

    /// The key of a name: its Unicode lower-case form.
    [[nodiscard]] static std::string key(std::string_view name);

    /// One placeholder found in a text: the byte range of the whole match and of the name.
    struct Placeholder {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string_view name;
    };
    /// The next placeholder at or after `from`, matching the pattern
    /// \{\{\s*([\w.-]+)\s*\}\}|\$\{\s*([\w.-]+)\s*\} with Unicode word and white-space classes.
    [[nodiscard]] static std::optional<Placeholder> findPlaceholder(std::string_view text, std::size_t from);

private:
    struct Entry {
        std::string displayName;
        VariableValue value;
    };
    // Appends the text of the name's value to `out`; false when the name has none.
    bool appendText(std::string_view name, std::string& out) const;

    mutable std::mutex m_mutex;
    // Hashed by key so that a lookup costs the same with ten or ten thousand variables; `all` sorts.
    std::unordered_map<std::string, Entry> m_entries;
    std::set<std::string, std::less<>> m_sensitive; // keys
};

} // namespace vantrel
