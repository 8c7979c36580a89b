// App/ActivityFields.h: which properties of a step the step editor shows as generic fields, and how.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vantrel {

class ActivityCatalog;

/// One editable property of a step as the step editor shows it. A plain value; identified by `key`.
struct ActivityField {
    /// One value of a fixed list: what is stored and what is shown.
    struct Option {
        std::string value;
        std::string label;
        friend bool operator==(const Option&, const Option&) = default;
    };
    /// The editor: one-line text, multi-line text, a number, an on/off switch, one value out of
    /// `options`, or structured text (JSON, script source).
    enum class Kind { text, multiline, number, boolean, options, code };

    std::string key;
    std::string label;
    Kind kind = Kind::text;
    /// The choices when `kind` is `options`; empty for every other kind.
    std::vector<Option> options;
    /// Hint shown in an empty text editor; may be empty.
    std::string placeholder;
    /// Explanatory line under the editor; may be empty.
    std::string help;

    friend bool operator==(const ActivityField&, const ActivityField&) = default;
};

/// The fixed tables of the step editor's generic fields and the one operation that applies them to
/// the catalog. Static members only; every table is built on first use, once, and only read after.
/// Thread: any.
class ActivityFields {
public:
    ActivityFields() = delete;

    /// A kind that replaces the one worked out for a key: a kind and, for `options`, its choices.
    struct Override {
        ActivityField::Kind kind = ActivityField::Kind::text;
        std::vector<ActivityField::Option> options;
    };
    using TextSet = std::unordered_set<std::string_view>;

    /// The generic fields of a step of this type, in display order, from the shared catalog.
    [[nodiscard]] static std::vector<ActivityField> fields(std::string_view type);
    /// The same from the given catalog: its fields for the type, less the hidden keys and (for the
    /// targeted types, `StepType::isTargeted`) the target keys; kinds from the catalog's options or kind,
    /// else from the key, then replaced by `overrides`; labels from the catalog, else the key; then the
    /// `extra` fields of the type whose keys are not shown yet. A type neither the catalog nor `extra` knows
    /// gives none.
    [[nodiscard]] static std::vector<ActivityField> fields(std::string_view type,
                                                           const ActivityCatalog& catalog);

    /// Property keys never shown as generic fields (internal, recorded or edited elsewhere).
    [[nodiscard]] static const TextSet& hidden();
    /// The keys that describe a step's target.
    [[nodiscard]] static const TextSet& targetKeys();
    /// Keys whose fields are numbers unless the catalog says otherwise.
    [[nodiscard]] static const TextSet& numberKeys();
    /// Keys whose fields are on/off switches.
    [[nodiscard]] static const TextSet& switchKeys();
    /// Kind overrides by activity type and key.
    [[nodiscard]] static const std::unordered_map<std::string_view,
                                                  std::unordered_map<std::string_view, Override>>&
    overrides();
    /// Fields appended by activity type when the catalog's fields lack their key, in order.
    [[nodiscard]] static const std::unordered_map<std::string_view, std::vector<ActivityField>>& extra();

    /// (value, label) pairs as options, in the same order.
    [[nodiscard]] static std::vector<ActivityField::Option>
    options(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
};

} // namespace vantrel
