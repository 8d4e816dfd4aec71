// What the page shows once it has read a simulated mouse whose every value
// differs from the layout's own: each control shows the mouse's value.

#include "WiredPage.h"

#include "sim/MouseFirmware.h"
#include "toolkit/SComboBox.h"
#include "toolkit/SSliderBar.h"
#include "ui/widgets/SSImage.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace wiredpage;

constexpr int kLeftButton = 0;
constexpr int kWheelButton = 2;

// Mode 2, "Four zones" with four different zone colours, stage 4 at 3500 DPI
// in an unusual colour; the left button is assigned in mode 1 only, the
// wheel button in mode 2 only.
FirmwareState distinctiveMouse()
{
    FirmwareState firmware = factoryFirmwareState();
    firmware.currentMode = 1;
    firmware.currentDpiStage = 3;
    firmware.dpiStages[3] = DpiDat{9, 12, 34, 56, 0};
    ModeLighting& mode = firmware.modes[1];
    mode.selectedEffect = 5;
    LightDat& light = mode.effects[5];
    light.brightness = 1;
    light.speed = 4;
    light.area_colors = {RgbColor{18, 52, 86}, RgbColor{0, 255, 0}, RgbColor{255, 255, 0}, RgbColor{255, 255, 255}};
    firmware.buttons[0][kLeftButton] = ButtonAssignment{0x19, 0};
    firmware.buttons[1][kWheelButton] = ButtonAssignment{0x05, 0};
    return firmware;
}

class ConnectedPage : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.ok());
        ASSERT_TRUE(rig.mouse().setFirmwareState(distinctiveMouse()));
        rig.logic().onDeviceChange(false, L"");
        ASSERT_TRUE(rig.settle());
    }

    // What a widget shows: a list's chosen item, a slider's value, the
    // colour of a swatch or preview, the marked buttons of the picture, or its text.
    std::wstring shown(const wchar_t* name) const
    {
        SWindow* w = rig.widget(name);
        if (w == nullptr) {
            return L"<missing>";
        }
        if (const auto* combo = dynamic_cast<const SComboBox*>(w)) {
            return combo->getItemText(combo->getCurSel());
        }
        if (const auto* slider = dynamic_cast<const SSliderBar*>(w)) {
            return std::to_wstring(slider->getValue());
        }
        if (const auto* picture = dynamic_cast<const CoordButtonImage*>(w)) {
            std::wstring marked = L"selected";
            for (const auto& [id, item] : picture->items()) {
                marked += item.selected ? L" " + std::to_wstring(id) : L"";
            }
            return marked;
        }
        if (w->isClass(L"edit") || w->isClass(L"text")) {
            return w->windowText();
        }
        const SColorRef colour = w->backgroundColor();
        return QStringLiteral("#%1%2%3")
            .arg(colorRed(colour), 2, 16, QLatin1Char('0'))
            .arg(colorGreen(colour), 2, 16, QLatin1Char('0'))
            .arg(colorBlue(colour), 2, 16, QLatin1Char('0'))
            .toUpper()
            .toStdWString();
    }

    // The user picks a stage in the list.
    void chooseStage(int stage)
    {
        auto* stages = dynamic_cast<SComboBox*>(rig.widget(L"cmb_mouse_dpi_index"));
        ASSERT_NE(stages, nullptr);
        stages->setCurSel(stage);
        rig.choose(L"cmb_mouse_dpi_index", stage);
    }

    std::wstring tooltipOf(int button)
    {
        const auto* picture = dynamic_cast<const CoordButtonImage*>(rig.widget(L"img_keyboard"));
        return picture != nullptr ? rig.page().buttonTooltip(picture->items().at(button)) : L"<no picture>";
    }

    WiredPage rig;
};

struct ShownRow {
    const char* label;
    const wchar_t* widget;
    const wchar_t* text;
};

class ShownValues : public ConnectedPage, public testing::WithParamInterface<ShownRow> {};

TEST_P(ShownValues, areTheMouses)
{
    EXPECT_EQ(shown(GetParam().widget), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ShownValues,
    testing::Values(ShownRow{"mode", L"cmb_profile", L"Mode 2"},
                    ShownRow{"effect", L"cmb_light_mode_normal", L"Four zones"},
                    ShownRow{"speedSlider", L"bar_mouse_speed", L"4"},
                    ShownRow{"speedValue", L"text_mouse_speed", L"4"},
                    ShownRow{"brightnessSlider", L"bar_mouse_brightness", L"1"},
                    ShownRow{"brightnessValue", L"text_mouse_brightness", L"1"},
                    ShownRow{"zone1", L"color_area1_current", L"#123456"},
                    ShownRow{"zone2", L"color_area2_current", L"#00FF00"},
                    ShownRow{"zone3", L"color_area3_current", L"#FFFF00"},
                    ShownRow{"zone4", L"color_area4_current", L"#FFFFFF"},
                    ShownRow{"lightPreview", L"color_panel_preview", L"#123456"},
                    ShownRow{"lightRed", L"color_panel_r", L"18"},
                    ShownRow{"lightGreen", L"color_panel_g", L"52"},
                    ShownRow{"lightBlue", L"color_panel_b", L"86"},
                    ShownRow{"stageList", L"cmb_mouse_dpi_index", L"Stage 4 (3500 DPI)"},
                    ShownRow{"dpiLevelSlider", L"bar_mouse_dpi_grade", L"9"},
                    ShownRow{"dpiValue", L"text_mouse_dpi_grade", L"3500"},
                    ShownRow{"stagePreview", L"mouse_dpi_color_panel_preview", L"#0C2238"},
                    ShownRow{"stageRed", L"mouse_dpi_color_panel_r", L"12"},
                    ShownRow{"stageGreen", L"mouse_dpi_color_panel_g", L"34"},
                    ShownRow{"stageBlue", L"mouse_dpi_color_panel_b", L"56"},
                    ShownRow{"assignedButtonsOfMode2", L"img_keyboard", L"selected 2"}),
    [](const auto& info) { return std::string(info.param.label); });

// A colour on the pad is marked there; one the pad does not hold is not.
TEST_F(ConnectedPage, padsMarkTheMousesColourWhereThePadHoldsIt)
{
    auto* lightPad = dynamic_cast<SSImage*>(rig.widget(L"color_panel_pad"));
    auto* stagePad = dynamic_cast<SSImage*>(rig.widget(L"mouse_dpi_color_panel_pad"));
    ASSERT_TRUE(lightPad && stagePad);
    // (18, 52, 86) and (12, 34, 56) are dark: the pad runs from full colours to white.
    EXPECT_FALSE(lightPad->marker().has_value());
    EXPECT_FALSE(stagePad->marker().has_value());

    chooseStage(0);  // level 0, red
    ASSERT_TRUE(runUntil([&] { return shown(L"mouse_dpi_color_panel_preview") == L"#FF0000"; }));
    ASSERT_TRUE(stagePad->marker().has_value());
    const QRgb marked = stagePad->colourAt(*stagePad->marker());
    EXPECT_LE((255 - qRed(marked)) + qGreen(marked) + qBlue(marked), 24) << std::hex << marked;
}

// The mouse reports the current stage only: the list learns each stage's DPI
// as it is chosen, keeps it while the mouse stays, and forgets it when it goes.
TEST_F(ConnectedPage, stageListShowsEachStagesDpiOnceKnown)
{
    auto* stages = dynamic_cast<SComboBox*>(rig.widget(L"cmb_mouse_dpi_index"));
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getItemText(0), L"Stage 1");
    chooseStage(0);
    ASSERT_TRUE(runUntil([&] { return stages->getItemText(0) == L"Stage 1 (500 DPI)"; }));
    EXPECT_EQ(stages->getItemText(3), L"Stage 4 (3500 DPI)");
    EXPECT_EQ(stages->getCurSel(), 0);

    rig.slide(L"bar_mouse_dpi_grade", 12);
    EXPECT_EQ(stages->getItemText(0), L"Stage 1 (4800 DPI)");
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.mouse().firmwareState().dpiStages[0].level, 12);

    rig.logic().onDeviceChange(false, rig.path());
    ASSERT_TRUE(runUntil([&] { return stages->getItemText(0) == L"Stage 1"; }));
    EXPECT_EQ(stages->getItemText(3), L"Stage 4");
    EXPECT_EQ(stages->getCurSel(), 0);
}

// The picture's tooltips tell the current mode's assignments, whatever the
// profile recorded for a button in another mode.
TEST_F(ConnectedPage, tooltipsFollowTheCurrentMode)
{
    ProfileStore& store = mouseProfileStore();
    store.sel = 0;
    store.groups.assign(1, ProfileGroup{});
    RecordGroup paste;
    paste.code = kLeftButton;
    paste.page = 1;
    paste.name = L"Paste (Ctrl+V)";
    store.groups[0].records.push_back(paste);

    EXPECT_EQ(tooltipOf(kLeftButton), L"Left button: its own function");
    EXPECT_EQ(tooltipOf(kWheelButton), L"Wheel button: assigned on the mouse");

    rig.choose(L"cmb_profile", 0);
    ASSERT_TRUE(runUntil([&] { return shown(L"img_keyboard") == L"selected 0"; }));
    EXPECT_EQ(tooltipOf(kLeftButton), L"Left button: Paste (Ctrl+V)");
    EXPECT_EQ(tooltipOf(kWheelButton), L"Wheel button: its own function");
}

}  // namespace
