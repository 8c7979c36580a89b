// App/ActivityCatalog.h: the activity types the editor offers, read once from the catalog resource.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {

/// One activity type of the catalog. A plain value; its identity in lists is `type`.
struct CatalogEntry {
    /// One choice of a field.
    struct Option {
        std::string value;
        /// The shown text; the value is shown when absent.
        std::optional<std::string> label;
        friend bool operator==(const Option&, const Option&) = default;
    };
    /// One property field of an entry, in display order.
    struct Field {
        std::string key;
        /// The key is shown when absent.
        std::optional<std::string> label;
        /// "number" and "json" are recognised; anything else lets the key decide the editor.
        std::optional<std::string> kind;
        /// A non-empty list makes the field a choice.
        std::optional<std::vector<Option>> options;
        friend bool operator==(const Field&, const Field&) = default;
    };

    std::string type;
    /// Display name, also the name of a new step of this type.
    std::string name;
    /// One of the icon names of the glyph table.
    std::string icon;
    /// "#RRGGBB".
    std::string color;
    std::string category;
    std::int64_t categoryOrder = 0;
    std::optional<std::string> description;
    std::optional<std::string> helpInput;
    std::optional<std::string> helpOutput;
    /// Property values of a new step.
    std::optional<JSONObject> defaults;
    std::optional<std::vector<Field>> fields;

    friend bool operator==(const CatalogEntry&, const CatalogEntry&) = default;
};

/// The entries of one category, in catalog order. The entries live as long as the catalog.
struct CatalogCategory {
    std::string name;
    std::vector<const CatalogEntry*> entries;
};

/// The catalog: the entries in file order and a table from type to entry (when a type repeats, the
/// first entry wins for `find`; `all` and `categories` keep both). It is all or nothing: any failure
/// to read or decode the file gives an empty catalog, silently.
///
/// Thread: any once made; the shared catalog is made exactly once, on first use.
class ActivityCatalog {
public:
    /// An empty catalog.
    ActivityCatalog() = default;

    /// The application's catalog, read from the resource ":/activity-catalog.json" on first use and
    /// never again.
    [[nodiscard]] static const ActivityCatalog& shared();
    /// The catalog in a file (a resource path or an ordinary file); empty when it cannot be read or
    /// decoded.
    [[nodiscard]] static ActivityCatalog load(const QString& path);
    /// The catalog in JSON text: an array of entry objects with the keys of `CatalogEntry` (absent or
    /// null optional keys stay empty, unknown keys are ignored). One element that lacks a required key
    /// or holds a value of the wrong type empties the whole catalog, as does text that is not JSON.
    [[nodiscard]] static ActivityCatalog fromJSONText(std::string_view text);

    /// Every entry in file order.
    [[nodiscard]] const std::vector<CatalogEntry>& all() const { return m_all; }
    /// The first entry of the type (exact comparison), or null.
    [[nodiscard]] const CatalogEntry* find(std::string_view type) const;
    /// The entries grouped by category (exact text), the groups ordered by the `categoryOrder` of their
    /// first entry; groups whose first entries share an order keep the order in which they first
    /// appear. Worked out afresh at each call.
    [[nodiscard]] std::vector<CatalogCategory> categories() const;
    /// A new step of the type, with a fresh id: the entry's name and default properties, or the type
    /// itself as its name and no properties when the catalog lacks the type; its "platform" property is
    /// "macos" in both cases (the mark of a step made by this system's own editor).
    [[nodiscard]] Activity makeActivity(std::string_view type) const;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::vector<CatalogEntry> m_all;
    /// Type to index in `m_all` of its first entry.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> m_byType;
};

} // namespace vantrel
