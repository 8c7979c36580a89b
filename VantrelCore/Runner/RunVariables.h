// Runner/RunVariables.h: the variable store of one run, and placeholder resolution.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel {

/// Text values under names that ignore letter case (Unicode lower-case key), their display names
/// (first spelling stored), and the names whose values are masked when shown.
/// Thread: any; `m_mutex` guards every field. No operation calls another under the lock.
class RunVariables {
public:
    explicit RunVariables(const std::map<std::string, std::string>& initial = {});
    RunVariables(const RunVariables&) = delete;
    RunVariables& operator=(const RunVariables&) = delete;

    [[nodiscard]] std::optional<std::string> get(std::string_view name) const;
    /// Stores the value; the first spelling of a key becomes its display name. Drops any attachment.
    void set(std::string_view name, std::string value);
    /// Stores the value together with a parsed form of exactly that text (shared, immutable), so a
    /// later step that reads the same text need not parse it again.
    void setWithAttachment(std::string_view name, std::string value, std::shared_ptr<const void> attachment);
    /// The value and the attachment stored with it (null when the last write had none).
    [[nodiscard]] std::optional<std::pair<std::string, std::shared_ptr<const void>>>
    getWithAttachment(std::string_view name) const;
    /// The attachment stored with the name's current value, without copying the value's text; null
    /// when the name has no value or its last write had none. Every write without an attachment drops
    /// the old one, so a non-null attachment always describes the value the name holds now.
    [[nodiscard]] std::shared_ptr<const void> attachment(std::string_view name) const;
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
        std::string value;
        std::shared_ptr<const void> attachment; // parsed form of exactly `value`; shared, immutable
    };
    void store(std::string_view name, std::string value, std::shared_ptr<const void> attachment);

    mutable std::mutex m_mutex;
    // Hashed by key so that a lookup costs the same with ten or ten thousand variables; `all` sorts.
    std::unordered_map<std::string, Entry> m_entries;
    std::set<std::string, std::less<>> m_sensitive; // keys
};

} // namespace vantrel
