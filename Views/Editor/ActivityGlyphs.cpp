// Views/Editor/ActivityGlyphs.cpp: catalog lookup for glyphs.
#include "Views/Editor/ActivityGlyphs.h"

#include "App/ActivityCatalog.h"

namespace vantrel {

GlyphLook glyphLookForType(const ActivityCatalog& catalog, std::string_view type) {
    const CatalogEntry* entry = catalog.find(type);
    if (entry == nullptr) return glyphLook(std::nullopt, std::nullopt);
    return glyphLook(entry->icon, entry->color);
}

} // namespace vantrel
