// Views/Editor/PickerLogic.cpp: favourites, the locale-aware search and the sections of the picker.
#include "Views/Editor/PickerLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace vantrel {

namespace {

std::string foldCase(std::string_view text, const icu::Locale& locale) {
    icu::UnicodeString folded = toICU(text);
    folded.toLower(locale);
    return fromICU(folded);
}

std::string joinFavorites(const std::set<std::string>& favorites) {
    std::string joined;
    for (const std::string& type : favorites) {
        if (!joined.empty()) joined += ',';
        joined += type;
    }
    return joined;
}

} // namespace

std::set<std::string> parseFavorites(std::string_view stored) {
    std::set<std::string> favorites;
    std::size_t start = 0;
    while (start <= stored.size()) {
        const std::size_t comma = std::min(stored.find(',', start), stored.size());
        if (comma > start) favorites.emplace(stored.substr(start, comma - start));
        start = comma + 1;
    }
    return favorites;
}

std::string toggledFavorites(std::string_view stored, std::string_view type) {
    std::set<std::string> favorites = parseFavorites(stored);
    if (const auto found = favorites.find(std::string(type)); found != favorites.end())
        favorites.erase(found);
    else
        favorites.emplace(type);
    return joinFavorites(favorites);
}

PickerSearch::PickerSearch(std::string_view text)
    : PickerSearch(text, icu::Locale::getDefault()) {}

PickerSearch::PickerSearch(std::string_view text, const icu::Locale& locale)
    : m_locale(locale)
    , m_folded(foldCase(text, locale)) {}

bool PickerSearch::contains(std::string_view text) const {
    return foldCase(text, m_locale).find(m_folded) != std::string::npos;
}

bool PickerSearch::matches(const CatalogEntry& entry) const {
    if (m_folded.empty()) return true;
    return contains(entry.name) || contains(entry.category) ||
           contains(entry.description.value_or(std::string()));
}

std::vector<PickerSection> pickerSections(const ActivityCatalog& catalog,
                                          const std::set<std::string>& favorites,
                                          const PickerSearch& search) {
    std::vector<PickerSection> sections;
    PickerSection favored{"Favorites", {}};
    for (const CatalogEntry& entry : catalog.all())
        if (favorites.contains(entry.type) && search.matches(entry)) favored.entries.push_back(&entry);
    if (!favored.entries.empty()) sections.push_back(std::move(favored));
    for (const CatalogCategory& category : catalog.categories()) {
        PickerSection section{category.name, {}};
        for (const CatalogEntry* entry : category.entries)
            if (search.matches(*entry)) section.entries.push_back(entry);
        if (!section.entries.empty()) sections.push_back(std::move(section));
    }
    return sections;
}

std::string pickerRowHelp(const CatalogEntry& entry) {
    std::string help;
    const auto line = [&](std::string_view prefix, const std::optional<std::string>& text) {
        if (!text) return;
        if (!help.empty()) help += '\n';
        help += prefix;
        help += *text;
    };
    line("", entry.description);
    line("Input: ", entry.helpInput);
    line("Output: ", entry.helpOutput);
    return help;
}

PickerRowLayout layoutPickerRow(const QRectF& bounds) {
    constexpr qreal glyphSize = 22;
    constexpr qreal starSize = 14;
    const QRectF content = bounds.adjusted(6, 4, -6, -4);
    const qreal middle = content.center().y();
    PickerRowLayout layout;
    layout.background = bounds;
    layout.glyph = QRectF(content.left(), middle - glyphSize / 2, glyphSize, glyphSize);
    layout.star = QRectF(content.right() - starSize, middle - starSize / 2, starSize, starSize);
    const qreal nameLeft = layout.glyph.right() + 8;
    layout.name = QRectF(nameLeft, content.top(), std::max<qreal>(0, layout.star.left() - 4 - nameLeft),
                         content.height());
    return layout;
}

} // namespace vantrel
