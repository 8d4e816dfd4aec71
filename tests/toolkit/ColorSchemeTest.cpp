/*
 * Checks colour scheme support in three parts: how a portal value picks a scheme, how a
 * ColorSchemeMap loaded from XML rewrites colours in SVG text and in single colours, and, through
 * the PackageScheme fixture, how the project's package looks in each scheme. The light package is
 * expected to come out light, while the dark drawing and the LED colours stay as drawn. The
 * package tests load a scheme first. They then render skins into images and read the lightness at
 * chosen pixels.
 */
#include "ToolkitTestSupport.h"

#include "toolkit/ColorScheme.h"
#include "toolkit/SWindow.h"
#include "toolkit/Skin.h"
#include "toolkit/ThemePalette.h"

#include <QPainter>

#include <pugixml.hpp>

namespace {

using namespace toolkittest;

// One case: label names the test instance, value is the number the portal reports, and scheme is
// the expected choice.
struct PortalValue {
    const char* label;
    unsigned value;
    ColorScheme scheme;
};

class PortalValues : public testing::TestWithParam<PortalValue> {};

TEST_P(PortalValues, ChooseTheScheme)
{
    EXPECT_EQ(colorSchemeOfPortalValue(GetParam().value), GetParam().scheme);
}

// Each label becomes a test name, so labels must be unique and use only letters, digits and
// underscores. Only 2 picks Light; 0, 1 and the unknown 7 all give Dark.
INSTANTIATE_TEST_SUITE_P(Portal, PortalValues,
                         testing::Values(PortalValue{"NoPreferenceIsTheProgramsOwnDark", 0, ColorScheme::Dark},
                                         PortalValue{"PreferDark", 1, ColorScheme::Dark},
                                         PortalValue{"PreferLight", 2, ColorScheme::Light},
                                         PortalValue{"UnknownValueIsDark", 7, ColorScheme::Dark}),
                         [](const testing::TestParamInfo<PortalValue>& info) { return std::string(info.param.label); });

// Parse and load failures are recorded with EXPECT, not ASSERT, so the caller still gets a map,
// possibly empty, and the test goes on.
ColorSchemeMap mapOf(const char* table)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(table));
    ColorSchemeMap map;
    QString error;
    EXPECT_TRUE(map.load(document.document_element(), error)) << error.toStdString();
    return map;
}

TEST(ColorSchemeMaps, SwapOnlyTheColoursTheyNameInSvgText)
{
    const ColorSchemeMap map = mapOf(R"(<scheme><color from="#13161b" to="#eef1f5"/>
                                        <keep src="main:pad"/></scheme>)");
    // The colour appears four ways: inside an id, as an upper-case fill, as an eight-digit stroke
    // with alpha, and in url(#a13161b). The second raw string uses the delimiter x because its
    // text contains )" which would end a plain R"( literal.
    const QByteArray svg = R"(<svg><linearGradient id="a13161b"/><rect fill="#13161B" stroke="#13161bff"/>)"
                           R"x(<rect fill="url(#a13161b)" stroke="#ff0000"/></svg>)x";
    // Only the upper-case six-digit fill is replaced, and it is written in the map's lower case;
    // ids, url references, the eight-digit form and unrelated colours stay byte for byte.
    EXPECT_EQ(map.mapSvg(QStringLiteral("ctrl:button"), svg),
              QByteArray(R"(<svg><linearGradient id="a13161b"/><rect fill="#eef1f5" stroke="#13161bff"/>)"
                         R"x(<rect fill="url(#a13161b)" stroke="#ff0000"/></svg>)x"));
    // The keep entry still matches although the name differs in case.
    EXPECT_EQ(map.mapSvg(QStringLiteral("MAIN:pad"), svg), svg) << "a kept picture is drawn as it is";
    // sizeof counts the trailing NUL, 16 bytes, so the array holds 15. The data is not SVG text,
    // and mapSvg must return it unchanged even though the colour string is inside.
    constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n#13161b";
    const QByteArray png(kPngBytes, sizeof kPngBytes - 1);
    EXPECT_EQ(map.mapSvg(QStringLiteral("ctrl:button"), png), png);
}

TEST(ColorSchemeMaps, MatchOpacityToo)
{
    const ColorSchemeMap map = mapOf(R"(<scheme><color from="#ffffff10" to="#0000000d"/></scheme>)");
    // An alpha of 0x10 matches the from-colour exactly, so it maps. Opaque white differs only in
    // alpha and must stay.
    EXPECT_EQ(map.map(QColor(255, 255, 255, 0x10)), QColor(0, 0, 0, 0x0d));
    EXPECT_EQ(map.map(QColor(255, 255, 255)), QColor(255, 255, 255));
}

TEST(ColorSchemeMaps, RefuseAnEntryWithoutBothColours)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<scheme><color from="#13161b"/></scheme>)"));
    ColorSchemeMap map;
    QString error;
    EXPECT_FALSE(map.load(document.document_element(), error));
    // A failed load must also leave an explanation in error.
    EXPECT_FALSE(error.isEmpty());
}

// The project's package in one scheme.
class PackageScheme : public ToolkitApp {
protected:
    void load(ColorScheme scheme)
    {
        // The scheme is set before the package is added, so the package's colours and skins load
        // in that scheme.
        app->setColorScheme(scheme);
        addProjectPackage();
        // gtest streams the message only when the check fails, so front() is reached only when
        // diagnostics is not empty.
        EXPECT_TRUE(app->diagnostics().empty()) << app->diagnostics().front().toStdString();
    }
    // A skin drawn at its own size (or 120 x 34 for frames).
    QImage draw(const wchar_t* skinName, int state = 0) const
    {
        const std::shared_ptr<ISkin> skin = SWindow::skinByName(skinName);
        EXPECT_NE(skin, nullptr);
        // A missing skin, or one without a size such as a frame, gets 120 x 34. The image starts
        // fully transparent, so unpainted pixels have alpha 0.
        QImage image(skin && !skin->size().isEmpty() ? skin->size() : QSize(120, 34), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        if (skin) {
            QPainter painter(&image);
            skin->draw(painter, QRectF(image.rect()), state);
        }
        return image;
    }
    int lightnessAtCentre(const wchar_t* skinName) const
    {
        const QImage image = draw(skinName);
        // A QColor built from a QRgb drops the alpha, so a transparent pixel reads as black with
        // lightness 0 and fails every "light" check.
        return QColor(image.pixel(image.width() / 2, image.height() / 2)).lightness();
    }
    int namedLightness(const char* name) const
    {
        // A missing name falls back to red, whose lightness is (255 + 0) / 2 = 127, so it fails
        // each bound these tests put on named colours.
        return app->uiDefinitions().colorByName(QString::fromLatin1(name)).value_or(Qt::red).lightness();
    }
};

TEST_F(PackageScheme, DarkIsThePackagesOwnDrawing)
{
    load(ColorScheme::Dark);
    EXPECT_LT(namedLightness("bg"), 40);
    EXPECT_GT(namedLightness("text"), 200);
    EXPECT_LT(lightnessAtCentre(L"skin_button"), 80);
    EXPECT_LT(lightnessAtCentre(L"skin_edit"), 40);
}

TEST_F(PackageScheme, LightRedrawsTheSameSkinsAndColoursLight)
{
    load(ColorScheme::Light);
    EXPECT_GT(namedLightness("bg"), 200);
    EXPECT_GT(namedLightness("panel"), 200);
    EXPECT_LT(namedLightness("text"), 60);
    EXPECT_LT(namedLightness("muted"), namedLightness("disabled")) << "muted text stays readable";
    EXPECT_GT(lightnessAtCentre(L"skin_button"), 180);
    EXPECT_GT(lightnessAtCentre(L"skin_edit"), 200);
    const QImage iconButton = draw(L"main.state_add_png");
    // Row 4 of the middle column samples the button face above the icon, not the icon itself.
    EXPECT_GT(QColor(iconButton.pixel(iconButton.width() / 2, 4)).lightness(), 180) << "the face around the icon";

    // What Qt draws by itself follows.
    const QPalette palette = themePalette(app->uiDefinitions(), QPalette());
    // The palette is derived from the light definitions. Disabled text must be lighter than active
    // text, which makes it fainter against the light window.
    EXPECT_GT(palette.color(QPalette::Window).lightness(), 200);
    EXPECT_LT(palette.color(QPalette::WindowText).lightness(), 60);
    EXPECT_GT(palette.color(QPalette::Disabled, QPalette::Text).lightness(),
              palette.color(QPalette::Active, QPalette::Text).lightness());
}

// Colours that stand for the mouse's LED colours are the same in both schemes.
TEST_F(PackageScheme, LightKeepsThePickableColours)
{
    load(ColorScheme::Dark);
    const QImage darkPad = draw(L"main.color_panel_png");
    const QImage darkRed = draw(L"skin_swatch_red");
    // The dark application is destroyed before the new one is made, so the two never exist at
    // once. The new one gets named ids and system resources before load adds the package in the
    // light scheme.
    app.reset();
    app = std::make_unique<SApplication>(L"UIHOST", &registerStandardWidgets);
    ASSERT_TRUE(app->registerNamedIds(appNamedIdTable()));
    ASSERT_TRUE(app->loadSystemResources());
    load(ColorScheme::Light);
    // The colour panel must match pixel for pixel in both schemes. The swatch is compared only at
    // its centre, which leaves its edges free to follow the scheme.
    EXPECT_EQ(draw(L"main.color_panel_png"), darkPad);
    const QImage lightRed = draw(L"skin_swatch_red");
    const QPoint centre(lightRed.width() / 2, lightRed.height() / 2);
    EXPECT_EQ(lightRed.pixel(centre), darkRed.pixel(centre));
}

}  // namespace
