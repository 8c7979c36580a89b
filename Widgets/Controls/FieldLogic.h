// Widgets/Controls/FieldLogic.h: the rules of the text and number fields that need no widget.
#pragma once

#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace vantrel {

/// The padding of both fields around their text.
inline constexpr int kFieldHorizontalPadding = 10;
inline constexpr int kFieldVerticalPadding = 7;
/// The most lines a vertical text field grows to.
inline constexpr int kFieldMaximumLines = 6;

/// The lines a vertical text field shows for text of `contentLines` lines: from 1 to 6.
[[nodiscard]] int textFieldVisibleLines(int contentLines);
/// The height of a field showing `lines` lines of `lineHeight` pixels, padding included.
[[nodiscard]] int textFieldHeight(int lines, int lineHeight);

/// The number a number field's text gives in the locale (its decimal and group separators): nothing
/// for text that does not read as a number and for a result that is not finite ("nan", "inf", a
/// value beyond the double range), so such an edit writes nothing.
[[nodiscard]] std::optional<double> numberFromFieldText(const QString& text, const QLocale& locale);
/// How a number field shows a value in the locale: the shortest text that reads back as the value.
[[nodiscard]] QString fieldTextFromNumber(double value, const QLocale& locale);

} // namespace vantrel
