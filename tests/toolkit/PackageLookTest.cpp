// How the package's controls look where a user would notice a fault: a
// disabled edit that looks like an enabled one, a light line along the top of
// a button at high pixel density.

#include "ToolkitTestSupport.h"

#include "toolkit/SHostWnd.h"
#include "toolkit/SWindow.h"
#include "toolkit/Skin.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace toolkittest;

int lightness(QRgb pixel) { return QColor::fromRgb(pixel).lightness(); }

int brightestPixel(const QImage& image)
{
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            brightest = std::max(brightest, lightness(image.pixel(x, y)));
        }
    }
    return brightest;
}

int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The project's package with the application palette start-up gives it.
class PackageLook : public ToolkitApp {
protected:
    void SetUp() override
    {
        ToolkitApp::SetUp();
        savedPalette_ = QApplication::palette();
        addProjectPackage();
        app->applyThemePalette();
    }
    void TearDown() override
    {
        QApplication::setPalette(savedPalette_);
        ToolkitApp::TearDown();
    }

private:
    QPalette savedPalette_;
};

// The delay box of the macro editor: a host that sets the text colour, an
// edit with the package's skin.
constexpr char kEditLayout[] = R"(<host size="220,60" layout="vbox" padding="10" colorBkgnd="@color/panel"
      colorText="@color/text"><edit name="delay" skin="skin_edit" text="888" height="30" width="120"/></host>)";

TEST_F(PackageLook, ADisabledEditShowsThatItTakesNoInput)
{
    TempPackage layout;
    layout.add(QStringLiteral("LAYOUT:edit"), QStringLiteral("edit.xml"), kEditLayout);
    addPackage(layout.commit());
    SHostWnd host(L"LAYOUT:edit");
    ASSERT_TRUE(host.createWindow());
    host.show();
    SWindow* edit = host.findChildByName(L"delay");
    ASSERT_NE(edit, nullptr);

    const QImage enabled = edit->grab().toImage();
    edit->enableWindow(false);
    const QImage disabled = edit->grab().toImage();

    // The digits dim to the palette's disabled colour.
    EXPECT_GT(brightestPixel(enabled), 200);
    EXPECT_LT(brightestPixel(disabled), 140);
    // The field loses its dark well: right of the digits, inside the frame.
    const QPoint field(enabled.width() - 12, enabled.height() / 2);
    EXPECT_GT(colourDistance(enabled.pixel(field), disabled.pixel(field)), 24)
        << std::hex << enabled.pixel(field) << " " << disabled.pixel(field);
}

struct ButtonFace {
    const char* label;
    const wchar_t* skin;
    int state;
    QSize size;  // as the layouts use it
};

class ButtonFaces : public PackageLook, public testing::WithParamInterface<ButtonFace> {};

// At twice the pixel density the rows just inside the top border shade into
// the face like the rows below them; a line of its own there reads as a seam.
TEST_P(ButtonFaces, HaveNoSeamAlongTheTopAtScaleTwo)
{
    const std::shared_ptr<ISkin> skin = SWindow::skinByName(GetParam().skin);
    ASSERT_NE(skin, nullptr);
    const QSize logical = GetParam().size;
    QImage image(logical * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(0x1a, 0x1e, 0x25));
    QPainter painter(&image);
    skin->draw(painter, QRectF(QPointF(0, 0), logical), GetParam().state);
    painter.end();

    // Below the 1-pixel border (device rows 0 and 1) the face shades
    // smoothly; a light line of its own is a step from one row to the next.
    auto rowLightness = [&](int y) {
        int sum = 0;
        const int from = image.width() / 4;
        const int to = image.width() * 3 / 4;
        for (int x = from; x < to; ++x) {
            sum += lightness(image.pixel(x, y));
        }
        return sum / (to - from);
    };
    for (int y = 2; y <= 10; ++y) {
        EXPECT_LE(rowLightness(y) - rowLightness(y + 1), 4) << "device row " << y << " is a light line";
    }
}

INSTANTIATE_TEST_SUITE_P(Package, ButtonFaces,
                         testing::Values(ButtonFace{"Button", L"skin_button", 0, {220, 34}},
                                         ButtonFace{"ButtonHover", L"skin_button", 1, {220, 34}},
                                         ButtonFace{"PrimaryButton", L"skin_button_primary", 0, {120, 34}},
                                         ButtonFace{"PrimaryButtonHover", L"skin_button_primary", 1, {120, 34}},
                                         ButtonFace{"DialogButton", L"main.state_cancel_png", 0, {120, 34}},
                                         ButtonFace{"IconButtonHover", L"main.state_add_png", 1, {32, 32}}),
                         [](const testing::TestParamInfo<ButtonFace>& info) { return std::string(info.param.label); });

}  // namespace
