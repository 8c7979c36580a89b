// Views/Editor/ActivityGlyphs.h: the glyph of an activity type, looked up in the catalog.
#pragma once

#include "Widgets/Icons/IconLogic.h"

#include <string_view>

namespace vantrel {

class ActivityCatalog;

/// The glyph of the type: the catalog entry's icon and colour, or the "Code" icon in AD5CD6 when the
/// catalog lacks the type.
[[nodiscard]] GlyphLook glyphLookForType(const ActivityCatalog& catalog, std::string_view type);

} // namespace vantrel
