// Widgets/Controls/FieldLogic.cpp: field heights and locale number reading.
#include "Widgets/Controls/FieldLogic.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

int textFieldVisibleLines(int contentLines) {
    return std::clamp(contentLines, 1, kFieldMaximumLines);
}

int textFieldHeight(int lines, int lineHeight) {
    return lines * lineHeight + 2 * kFieldVerticalPadding;
}

std::optional<double> numberFromFieldText(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // QLocale reads "nan" and "inf" as numbers, and gives an infinity for an overflow; neither is a
    // value a setting or a step property can hold.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString fieldTextFromNumber(double value, const QLocale& locale) {
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace vantrel
