// Tests of the theme as the widgets see it: the platform palette, the view context's palette, and the
// fonts covering the labels' special characters.
#include "App/Settings.h"
#include "TestSupport/ViewTestKit.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Theme/PlatformTheme.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ThemeWidgetsTest, PlatformPaletteFollowsTheTheme) {
    for (const ThemeOption& option : allThemes()) {
        SCOPED_TRACE(option.key);
        const Palette palette = paletteOf(option);
        const QPalette platform = platformPalette(palette);
        EXPECT_EQ(platform.color(QPalette::Window), palette.background);
        EXPECT_EQ(platform.color(QPalette::WindowText), palette.text);
        EXPECT_EQ(platform.color(QPalette::Base), palette.surface);
        EXPECT_EQ(platform.color(QPalette::Highlight), palette.accent);
        EXPECT_EQ(platform.color(QPalette::HighlightedText), accentText(palette));
        EXPECT_EQ(platform.color(QPalette::PlaceholderText), palette.muted);
    }
}

TEST(ThemeWidgetsTest, ApplyingUsesFusion) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    applyPlatformTheme(*application, lightPalette());
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette().background);
    applyPlatformTheme(*application, darkPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().background);
}

TEST(ThemeWidgetsTest, ContextPaletteFollowsTheThemeSetting) {
    testsupport::ViewTestKit kit;
    ViewContext& context = kit.context();
    EXPECT_EQ(context.palette(), darkPalette());
    int changes = 0;
    QObject::connect(&context, &ViewContext::paletteChanged, [&changes] { ++changes; });
    context.setTheme("sage");
    EXPECT_EQ(kit.settings().theme(), "sage");
    EXPECT_EQ(context.palette(), paletteNamed("sage"));
    EXPECT_EQ(changes, 1);
    context.setTheme("sage");
    EXPECT_EQ(changes, 1) << "the same palette is no change";
    // A key no theme has draws the dark palette.
    kit.settings().setTheme("Light");
    context.reloadSettings();
    EXPECT_EQ(context.palette(), darkPalette());
    EXPECT_EQ(changes, 2);
}

TEST(ThemeWidgetsTest, UIFontCoversTheLabelsSpecialCharacters) {
    const QString characters =
        QStringLiteral("\uFF0B\u25B6\u2318\u21E7\u2325\u2303\u00B7\u201C\u201D\u2026\u2014");
    for (const QFont& font : {uiFont(13), uiFont(14, QFont::Medium), monospacedFont(12)}) {
        SCOPED_TRACE(font.family().toStdString());
        for (const QChar character : characters) {
            SCOPED_TRACE(QString(character).toStdString());
            // Laid out as the labels are, with font fallback: glyph 0 is the missing-glyph box.
            QTextLayout layout(QString(character), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            ASSERT_FALSE(runs.isEmpty());
            for (const QGlyphRun& run : runs) {
                for (const quint32 glyph : run.glyphIndexes())
                    EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
            }
        }
    }
}

} // namespace
} // namespace vantrel
