// Widgets/Controls/QtText.h: our UTF-8 text as Qt's.
#pragma once

#include <QtCore/QString>

#include <string_view>

namespace vantrel {

[[nodiscard]] inline QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vantrel
