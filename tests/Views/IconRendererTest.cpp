// Tests of the vendored icons as drawn: every file the tables name loads and renders, colouring, and
// the activity glyph's pixels.
#include "Widgets/Icons/IconRenderer.h"

#include "App/ActivityCatalog.h"
#include "TestSupport/ViewTestKit.h"
#include "Views/Editor/ActivityGlyphs.h"
#include "Widgets/Icons/ActivityGlyph.h"
#include "Widgets/Theme/ThemeLogic.h"

#include "TestSupport/TestPaths.h"
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace vantrel {
namespace {

using testsupport::argbText;
using testsupport::closeColors;
using testsupport::grabScreen;

QColor blend(const QColor& under, const QColor& over, double opacity) {
    return QColor::fromRgbF(static_cast<float>(under.redF() * (1 - opacity) + over.redF() * opacity),
                            static_cast<float>(under.greenF() * (1 - opacity) + over.greenF() * opacity),
                            static_cast<float>(under.blueF() * (1 - opacity) + over.blueF() * opacity));
}

TEST(IconRendererTest, EveryNamedFileIsVendoredAndRenders) {
    for (const std::string& file : allIconFiles()) {
        SCOPED_TRACE(file);
        const QByteArray svg = coloredIconSVG(IconFile{file}, QColor(0x12, 0x34, 0x56));
        ASSERT_FALSE(svg.isEmpty());
        EXPECT_FALSE(svg.contains("currentColor"));
        EXPECT_TRUE(svg.contains("#123456"));
        QSvgRenderer renderer(svg);
        EXPECT_TRUE(renderer.isValid());
        const QImage image = iconPixmap(IconFile{file}, QColor(0x12, 0x34, 0x56), 24, 1).toImage();
        ASSERT_FALSE(image.isNull());
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 200;
        }
        EXPECT_TRUE(drawn) << "nothing opaque drawn";
    }
}

TEST(IconRendererTest, IconFolderHoldsExactlyTheNamedFiles) {
    std::set<std::string> vendored;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(testsupport::kSourceDir) + "/Resources/icons")) {
        if (entry.path().extension() == ".svg") vendored.insert(entry.path().filename().string());
    }
    const std::vector<std::string> named = allIconFiles();
    EXPECT_EQ(vendored, std::set<std::string>(named.begin(), named.end()));
    EXPECT_TRUE(std::filesystem::exists(std::string(testsupport::kSourceDir) + "/Resources/icons/LICENSE"));
}

TEST(IconRendererTest, FilledIconsFillTheirOutline) {
    const QColor gold(0xDA, 0xA5, 0x20);
    const QImage outline = iconPixmap(IconFile{"star.svg", false}, gold, 48, 1).toImage();
    const QImage filled = iconPixmap(IconFile{"star.svg", true}, gold, 48, 1).toImage();
    // The star's centre is inside the outline: empty when outlined, the colour when filled.
    EXPECT_LT(qAlpha(outline.pixel(24, 26)), 20);
    EXPECT_TRUE(closeColors(QColor::fromRgba(filled.pixel(24, 26)), gold))
        << argbText(QColor::fromRgba(filled.pixel(24, 26)));
}

// The glyph on a known background: the tile is the colour at 0.12 over it, the symbol is the colour,
// and nothing of the symbol lies outside its 0.55 square.
void expectGlyphPixels(const GlyphLook& look, qreal size, const std::string& screen) {
    const Palette& palette = darkPalette();
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette colors = frame.palette();
    colors.setColor(QPalette::Window, palette.background);
    frame.setPalette(colors);
    auto* layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new ActivityGlyph(look, size, &frame);
    layout->addWidget(glyph);
    frame.resize(glyph->sizeHint());
    const QImage image = grabScreen(frame, screen);

    const GlyphLayout geometry = layoutGlyph(size);
    const QColor tile = QColor::fromRgb(image.pixel(3, static_cast<int>(size / 2)));
    EXPECT_TRUE(closeColors(tile, blend(palette.background, look.color, kGlyphTintOpacity)))
        << "tile " << argbText(tile);

    int symbolPixels = 0;
    int strayPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!closeColors(QColor::fromRgb(image.pixel(x, y)), look.color, 12)) continue;
            if (geometry.symbol.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5))) {
                ++symbolPixels;
            } else {
                ++strayPixels;
            }
        }
    }
    EXPECT_GT(symbolPixels, 4);
    EXPECT_EQ(strayPixels, 0);
}

// Glyphs in rows of twelve.
class GlyphSheet : public QWidget {
public:
    explicit GlyphSheet(std::vector<GlyphLook> looks)
        : m_looks(std::move(looks)) {
        const int rows = static_cast<int>((m_looks.size() + 11) / 12);
        resize(12 * 48 + 8, rows * 48 + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), darkPalette().background);
        for (std::size_t i = 0; i < m_looks.size(); ++i) {
            paintGlyph(painter,
                       QPointF(8 + static_cast<qreal>(i % 12) * 48, 8 + static_cast<qreal>(i / 12) * 48), 40,
                       m_looks[i]);
        }
    }

private:
    std::vector<GlyphLook> m_looks;
};

TEST(IconRendererTest, GlyphOfAMissingTypeIsCodeInTheFallbackColour) {
    const GlyphLook look = glyphLookForType(ActivityCatalog::shared(), "no_such_type");
    EXPECT_EQ(look.icon.file, "code.svg");
    EXPECT_EQ(look.color, QColor(0xAD, 0x5C, 0xD6));
    expectGlyphPixels(look, 40, "glyph-missing-type");
}

TEST(IconRendererTest, ShippedCatalogGlyphsUseTheirEntries) {
    const ActivityCatalog& catalog = ActivityCatalog::shared();
    ASSERT_FALSE(catalog.all().empty());
    for (const CatalogEntry& entry : catalog.all()) {
        SCOPED_TRACE(entry.type);
        const GlyphLook look = glyphLookForType(catalog, entry.type);
        EXPECT_EQ(look.icon.file, iconFileForName(entry.icon));
        // Every shipped icon name is in the table.
        EXPECT_NE(look.icon.file, "puzzle.svg");
        EXPECT_EQ(look.color, colorFromHexString(entry.color));
    }
    const CatalogEntry& first = catalog.all().front();
    expectGlyphPixels(glyphLookForType(catalog, first.type), 24, "glyph-" + first.type);

    // Every catalog glyph at 40 on the dark background, for people to look over.
    std::vector<GlyphLook> looks;
    for (const CatalogEntry& entry : catalog.all())
        looks.push_back(glyphLookForType(catalog, entry.type));
    GlyphSheet sheet(std::move(looks));
    grabScreen(sheet, "glyphs-catalog");
}

TEST(IconRendererTest, CacheGivesTheSamePixmapForTheSameKey) {
    const QPixmap a = iconPixmap(IconFile{"plus.svg"}, Qt::red, 16, 1);
    const QPixmap b = iconPixmap(IconFile{"plus.svg"}, Qt::red, 16, 1);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_NE(iconPixmap(IconFile{"plus.svg"}, Qt::blue, 16, 1).cacheKey(), a.cacheKey());
    EXPECT_EQ(iconPixmap(IconFile{"plus.svg"}, Qt::red, 16, 2).size(), QSize(32, 32));
    EXPECT_TRUE(iconPixmap(IconFile{"no-such-icon.svg"}, Qt::red, 16, 1).isNull());
}

} // namespace
} // namespace vantrel
