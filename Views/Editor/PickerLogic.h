// Views/Editor/PickerLogic.h: the activity picker without widgets: favourites, search and sections.
#pragma once

#include <QtCore/QRectF>
#include <unicode/locid.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class ActivityCatalog;
struct CatalogEntry;

/// The favourite types in the stored setting: the pieces between commas, empty pieces dropped, each
/// taken as it is (not trimmed).
[[nodiscard]] std::set<std::string> parseFavorites(std::string_view stored);
/// The setting after a click on the type's star: the type removed when it is a favourite, else
/// added; always written as the sorted types (byte order) joined by "," with no spaces.
[[nodiscard]] std::string toggledFavorites(std::string_view stored, std::string_view type);

/// The search of the picker: an entry matches when the search text is empty or its name, category or
/// description contains the text, compared without regard to case under a locale (the user's by
/// default, through ICU). The type and the help texts are not searched. A plain value; the search text
/// is folded once.
class PickerSearch {
public:
    /// A search for `text` under the default locale of the process (the user's).
    explicit PickerSearch(std::string_view text);
    PickerSearch(std::string_view text, const icu::Locale& locale);

    [[nodiscard]] bool isEmpty() const { return m_folded.empty(); }
    [[nodiscard]] bool matches(const CatalogEntry& entry) const;

private:
    [[nodiscard]] bool contains(std::string_view text) const;

    icu::Locale m_locale;
    std::string m_folded;
};

/// One titled group of picker rows; the entries live as long as the catalog.
struct PickerSection {
    std::string title;
    std::vector<const CatalogEntry*> entries;

    friend bool operator==(const PickerSection&, const PickerSection&) = default;
};

/// The sections of the picker, in order: "Favorites" (the matching entries whose type is a favourite,
/// in catalog order; left out when none), then one section per catalog category in the catalog's
/// category order holding its matching entries (a category without a match is left out). Favourites
/// appear in their category too; a favourite type the catalog lacks shows nothing.
[[nodiscard]] std::vector<PickerSection> pickerSections(const ActivityCatalog& catalog,
                                                        const std::set<std::string>& favorites,
                                                        const PickerSearch& search);

/// The hover help of a picker row: the entry's description, "Input: " and its input help, "Output: "
/// and its output help, one per line, skipping those the entry lacks.
[[nodiscard]] std::string pickerRowHelp(const CatalogEntry& entry);

/// Where a picker row paints its parts inside its item rectangle.
struct PickerRowLayout {
    QRectF background; ///< the hover fill, corner radius 6
    QRectF glyph;      ///< the 22 × 22 activity glyph
    QRectF name;       ///< the one-line name
    QRectF star;       ///< the favourite star, at the trailing edge

    friend bool operator==(const PickerRowLayout&, const PickerRowLayout&) = default;
};

/// The height of an entry row (4 padding, the 22 glyph, 4 padding) and of the gap below each row.
inline constexpr int kPickerRowHeight = 30;
inline constexpr int kPickerRowGap = 2;
/// The padding above and below a section title.
inline constexpr int kPickerTitleAbove = 10;
inline constexpr int kPickerTitleBelow = 4;

/// The layout of an entry row in `bounds` (its item rectangle less the gap below): 6 of horizontal and
/// 4 of vertical padding, the glyph at the leading edge, the star (14 × 14) at the trailing edge and the
/// name between them, 8 after the glyph and at least 4 before the star.
[[nodiscard]] PickerRowLayout layoutPickerRow(const QRectF& bounds);

} // namespace vantrel
