// What the user's actions on the page write to the device side.

#include "PageFixture.h"

#include "frontend/ButtonAssignment.h"
#include "frontend/MouseFrontEnd.h"
#include "toolkit/SComboBox.h"
#include "toolkit/SSliderBar.h"
#include "frontend/MouseTables.h"
#include "ui/MouseUiTables.h"

#include "ui/widgets/SSImage.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <array>
#include <optional>
#include <string>

namespace pagetest {
namespace {

// The page is opened but the host is not shown; tests that need focus or visibility show it
// themselves.
class PageToDevice : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        openPage();
    }
};

struct LightCommandRow {
    const char* label;
    const wchar_t* widget;
    int colorIndex;
    int direction;
    // Each row picks a value that differs from the row's expected direction or colour index, so
    // the click is a real change.
    int startDirection;  // what the device reported before the click
};

class LightCommands : public PageToDevice, public testing::WithParamInterface<LightCommandRow> {};

TEST_P(LightCommands, storeTheChoiceAndNotifyOnlyTheDevice)
{
    const LightCommandRow& row = GetParam();
    // The device first reports another choice: a write that changes nothing reaches nobody.
    LightDat start;
    start.color_index = 5;
    start.direction = row.startDirection;
    device->light.shape.setCurrentValue(start, 0, false, false);
    // Waiting for radio_mouse_color5 to be checked shows the page has applied the report, so the
    // click is compared against it rather than against defaults.
    ASSERT_TRUE(processEventsUntil([&] { return widget(L"radio_mouse_color5")->isChecked(); }));
    command(row.widget);
    // Exactly the click's write must arrive on the light channel. param 0 sets it apart from the
    // effect write in publishTheChoice, which must carry a non-zero param.
    ASSERT_TRUE(device->light.waitArrivals(1));
    EXPECT_EQ(device->light.last().value.color_index, row.colorIndex);
    EXPECT_EQ(device->light.last().value.direction, row.direction);
    EXPECT_EQ(device->light.last().param, 0);
}

// For example, "left" starts from direction 1 and must write direction 0 while keeping colour
// index 5. "outward" writes 0 like left, and "inward" writes 1 like right. Colour radios keep the
// reported direction 1.
INSTANTIATE_TEST_SUITE_P(Radios, LightCommands,
                         testing::Values(LightCommandRow{"colour0", L"radio_mouse_color0", 0, 1, 1},
                                         LightCommandRow{"colour3", L"radio_mouse_color3", 3, 1, 1},
                                         LightCommandRow{"colour7", L"radio_mouse_color7", 7, 1, 1},
                                         LightCommandRow{"left", L"radio_direction_left", 5, 0, 1},
                                         LightCommandRow{"right", L"radio_direction_right", 5, 1, 0},
                                         LightCommandRow{"outward", L"radio_direction_fen", 5, 0, 1},
                                         LightCommandRow{"inward", L"radio_direction_he", 5, 1, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

struct PresetRow {
    const char* label;
    const wchar_t* widget;
    // This is an index into area_colors, counted from 0, while the widget names count areas from
    // 1: mouse_color_area3_defcol3 writes index 2.
    size_t area;               // which area colour the preset writes
    RgbColor colour;
};

class LightPresets : public PageToDevice, public testing::WithParamInterface<PresetRow> {};

TEST_P(LightPresets, writeTheirAreaAndShowTheColour)
{
    const PresetRow& row = GetParam();
    // The state before the click is captured so every zone but the preset's can be checked as
    // unchanged. The panel texts are captured too, because only zone 0 updates the panel.
    const LightDat before = device->light.shape.current();
    const std::wstring redBefore = textOf(L"color_panel_r");
    const std::wstring greenBefore = textOf(L"color_panel_g");
    command(row.widget);
    ASSERT_TRUE(device->light.waitArrivals(1));
    const LightDat light = device->light.last().value;
    for (size_t area = 0; area < light.area_colors.size(); ++area) {
        if (area == row.area) {
            EXPECT_EQ(light.area_colors[area], row.colour) << "area " << area;
        } else {
            EXPECT_EQ(light.area_colors[area], before.area_colors[area]) << "area " << area;
        }
    }
    // The zone shows its new colour; the colour panel shows the first
    // zone's, which is the colour of the one-colour effects.
    const std::wstring swatch = L"color_area" + std::to_wstring(row.area + 1) + L"_current";
    EXPECT_EQ(widget(swatch.c_str())->backgroundColor(), makeColor(row.colour.red, row.colour.green, row.colour.blue));
    const RgbColor first = light.area_colors[0];
    EXPECT_EQ(widget(L"color_panel_preview")->backgroundColor(), makeColor(first.red, first.green, first.blue));
    // Only a write to zone 0 changes the panel boxes. For example, area3Blue must leave the red
    // and green texts as they were before the click, while panelGreen shows 0 and 255.
    const std::wstring red = row.area == 0 ? std::to_wstring(row.colour.red) : redBefore;
    const std::wstring green = row.area == 0 ? std::to_wstring(row.colour.green) : greenBefore;
    EXPECT_EQ(textOf(L"color_panel_r"), red);
    EXPECT_EQ(textOf(L"color_panel_g"), green);
}

// The panel presets and the area 1 presets both write zone 0; the others write only their own
// zone.
INSTANTIATE_TEST_SUITE_P(
    Presets, LightPresets,
    testing::Values(PresetRow{"panelGreen", L"mouse_color_panel_defcol2", 0, {0, 255, 0}},
                    PresetRow{"panelWhite", L"mouse_color_panel_defcol7", 0, {255, 255, 255}},
                    PresetRow{"area1Black", L"mouse_color_area1_defcol0", 0, {0, 0, 0}},
                    PresetRow{"area3Blue", L"mouse_color_area3_defcol3", 2, {0, 0, 255}},
                    PresetRow{"area3Cyan", L"mouse_color_area3_defcol6", 2, {0, 255, 255}},
                    PresetRow{"area4Yellow", L"mouse_color_area4_defcol4", 3, {255, 255, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PageToDevice, dpiPresetSetsTheStageColourWithFullOpacity)
{
    // Preset 5 must give (255, 0, 255), with reserved 255. The preview is compared with an
    // explicit alpha of 255.
    command(L"mouse_dpi_color_panel_defcol5");
    ASSERT_TRUE(device->dpi.waitArrivals(1));
    const DpiDat dpi = device->dpi.last().value;
    EXPECT_EQ((RgbColor{dpi.red, dpi.green, dpi.blue}), (RgbColor{255, 0, 255}));
    EXPECT_EQ(dpi.reserved, 255);
    EXPECT_EQ(textOf(L"mouse_dpi_color_panel_r"), L"255");
    EXPECT_EQ(textOf(L"mouse_dpi_color_panel_g"), L"0");
    EXPECT_EQ(textOf(L"mouse_dpi_color_panel_b"), L"255");
    EXPECT_EQ(widget(L"mouse_dpi_color_panel_preview")->backgroundColor(), makeColor(255, 0, 255, 255));
}

// A pad reports blue, green, red, alpha; the page stores and shows red, green, blue.
TEST_F(PageToDevice, padColoursArriveWithRedAndBlueExchanged)
{
    // Read as 0xAARRGGBB, this gives red 0x11 = 17 and blue 0x33 = 51, the decimal texts checked
    // below.
    std::uint32_t picked = 0x80112233;  // alpha 0x80, red 0x11, green 0x22, blue 0x33
    widget<SSImage>(L"color_panel_pad")->funcProxy()->call(0, 1, 1, &picked);
    ASSERT_TRUE(device->light.waitArrivals(1));
    EXPECT_EQ(device->light.last().value.area_colors[0], (RgbColor{0x11, 0x22, 0x33}));
    EXPECT_EQ(textOf(L"color_panel_r"), L"17");
    EXPECT_EQ(textOf(L"color_panel_b"), L"51");

    // The same value goes through the DPI pad. Its alpha byte 0x80 has to land in dpi.reserved,
    // whereas the light write only keeps red, green and blue.
    widget<SSImage>(L"mouse_dpi_color_panel_pad")->funcProxy()->call(0, 1, 1, &picked);
    ASSERT_TRUE(device->dpi.waitArrivals(1));
    const DpiDat dpi = device->dpi.last().value;
    EXPECT_EQ((RgbColor{dpi.red, dpi.green, dpi.blue}), (RgbColor{0x11, 0x22, 0x33}));
    EXPECT_EQ(dpi.reserved, 0x80);
}

// A real click on the pad picks the colour drawn under the pointer.
TEST_F(PageToDevice, clickOnThePadPicksThePicturesColour)
{
    auto* pad = widget<SSImage>(L"mouse_dpi_color_panel_pad");
    ASSERT_NE(pad, nullptr);
    const QPoint point(10, 80);
    // A zero pixel is refused so that the comparison below cannot pass against an all-zero write.
    const std::uint32_t drawn = pad->colourAt(point);
    ASSERT_NE(drawn, 0u);
    host->resize(924, 520);
    pad->resize(256, 160);
    // The press position is given in the pad's own coordinates, with the global position derived
    // through mapToGlobal.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(pad->mapToGlobal(point)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pad, &press);
    ASSERT_TRUE(device->dpi.waitArrivals(1));
    const DpiDat dpi = device->dpi.last().value;
    // drawn is read as 0x..RRGGBB: red sits in bits 16 to 23, green in bits 8 to 15, and blue in
    // the low byte.
    EXPECT_EQ(dpi.red, (drawn >> 16) & 0xFF);
    EXPECT_EQ(dpi.green, (drawn >> 8) & 0xFF);
    EXPECT_EQ(dpi.blue, drawn & 0xFF);
}

struct SliderRow {
    const char* label;
    const wchar_t* widget;
    int position;
};

class Sliders : public PageToDevice, public testing::WithParamInterface<SliderRow> {};

TEST_P(Sliders, storeThePosition)
{
    const SliderRow& row = GetParam();
    slide(row.widget, row.position);
    const std::wstring name = row.widget;
    // Brightness and speed share the light write and each has a value text beside it. The DPI
    // grade goes to the dpi channel as level and is not checked for text here.
    if (name == L"bar_mouse_brightness" || name == L"bar_mouse_speed") {
        ASSERT_TRUE(device->light.waitArrivals(1));
        const LightDat light = device->light.last().value;
        EXPECT_EQ(name == L"bar_mouse_brightness" ? light.brightness : light.speed, row.position);
        // The value beside the slider follows it.
        EXPECT_EQ(textOf(name == L"bar_mouse_brightness" ? L"text_mouse_brightness" : L"text_mouse_speed"),
                  std::to_wstring(row.position));
    } else {
        ASSERT_TRUE(device->dpi.waitArrivals(1));
        EXPECT_EQ(device->dpi.last().value.level, row.position);
    }
}

// dpiLevelBeyondTable uses 13, a position past the value table, and 13 must still reach the device
// unchanged.
INSTANTIATE_TEST_SUITE_P(Positions, Sliders,
                         testing::Values(SliderRow{"brightness", L"bar_mouse_brightness", 1},
                                         SliderRow{"speed", L"bar_mouse_speed", 4},
                                         SliderRow{"dpiLevel", L"bar_mouse_dpi_grade", 7},
                                         SliderRow{"dpiLevelBeyondTable", L"bar_mouse_dpi_grade", 13}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PageToDevice, dpiLevelShowsItsValueOnlyInsideTheTable)
{
    // Position 12 shows 4800. Position 13 is still written (the second arrival carries level 13),
    // but no table value is shown for it, so the text stays at 4800.
    slide(L"bar_mouse_dpi_grade", 12);
    EXPECT_EQ(textOf(L"text_mouse_dpi_grade"), L"4800");
    slide(L"bar_mouse_dpi_grade", 13);
    ASSERT_TRUE(device->dpi.waitArrivals(2));
    EXPECT_EQ(device->dpi.last().value.level, 13);
    EXPECT_EQ(textOf(L"text_mouse_dpi_grade"), L"4800");
}

TEST_F(PageToDevice, layoutRangesLetEverySliderPositionBeValid)
{
    auto* level = widget<SSliderBar>(L"bar_mouse_dpi_grade");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->minimum(), 0);
    // With the slider running from 0 to the table size minus 1, every position the slider can
    // reach indexes kDpiValueTable.
    EXPECT_EQ(static_cast<size_t>(level->maximum()), kDpiValueTable.size() - 1);
}

struct ComboRow {
    const char* label;
    const wchar_t* widget;
    int index;
};

class Combos : public PageToDevice, public testing::WithParamInterface<ComboRow> {};

TEST_P(Combos, publishTheChoice)
{
    const ComboRow& row = GetParam();
    choose(row.widget, row.index);
    const std::wstring name = row.widget;
    // Each combo publishes on its own channel: profile to mode, DPI stage to dpiStage, and the
    // effect combo to effectIndex.
    if (name == L"cmb_profile") {
        ASSERT_TRUE(device->mode.waitArrivals(1));
        EXPECT_EQ(device->mode.last().value, row.index);
    } else if (name == L"cmb_mouse_dpi_index") {
        ASSERT_TRUE(device->dpiStage.waitArrivals(1));
        EXPECT_EQ(device->dpiStage.last().value, row.index);
    } else {
        ASSERT_TRUE(device->effectIndex.waitArrivals(1));
        EXPECT_EQ(device->effectIndex.last().value, row.index);
        EXPECT_NE(device->effectIndex.last().param, 0) << "marked as the mouse's report";
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, Combos,
                         testing::Values(ComboRow{"mode", L"cmb_profile", 2},
                                         ComboRow{"dpiStage", L"cmb_mouse_dpi_index", 5},
                                         ComboRow{"effect", L"cmb_light_mode_normal", 4}),
                         [](const auto& info) { return std::string(info.param.label); });

// The page's own effect write comes back marked as its own: the groups follow, the combo is left alone.
TEST_F(PageToDevice, ownEffectChoiceUpdatesGroupsButNotTheCombo)
{
    auto* combo = widget<SComboBox>(L"cmb_light_mode_normal");
    ASSERT_NE(combo, nullptr);
    // The combo is put at 3 directly, then 5 is chosen. Once effect 5's groups appear
    // (color_area_container is shown for it), the combo must still read 3, so the write returning
    // to the page did not reselect the combo.
    combo->setCurSel(3);
    choose(L"cmb_light_mode_normal", 5);
    ASSERT_TRUE(processEventsUntil([&] { return !widget(L"color_area_container")->isHidden(); }));
    EXPECT_EQ(combo->getCurSel(), 3);
}

// Another front end's effect choice (the tray, the session bus) shows in the
// combo as the mouse's report does.
TEST_F(PageToDevice, anotherFrontEndsEffectChoiceShowsInTheCombo)
{
    auto* combo = widget<SComboBox>(L"cmb_light_mode_normal");
    ASSERT_NE(combo, nullptr);
    // A separate MouseFrontEnd stands for another front end. Its choice of 5 must move the combo
    // and show effect 5's groups.
    MouseFrontEnd other;
    other.chooseEffect(5);
    ASSERT_TRUE(processEventsUntil([&] { return combo->getCurSel() == 5; })) << combo->getCurSel();
    EXPECT_FALSE(widget(L"color_area_container")->isHidden());
}

TEST_F(PageToDevice, otherCommandsAreLeftToTheWindow)
{
    EventCmd event;
    event.nameFrom = L"btn_something_else";
    event.idFrom = 65536;
    // A command with an unknown name is refused and left unhandled, and so is a selection change
    // from an id that belongs to none of the page's combos.
    EXPECT_FALSE(host->page.onEvent(&event));
    EXPECT_FALSE(event.handled);
    EventCBSelChange combo;
    combo.idFrom = 65586;
    EXPECT_FALSE(host->page.onEvent(&combo));
}

TEST_F(PageToDevice, restoreButtonIsMatchedByNameWhateverItsId)
{
    int asked = 0;
    // The confirmation is answered with cancel and counted. The handler must still claim the event
    // and ask exactly once, even though the id belongs to another widget. A cancelled restore
    // sends no light write.
    host->page.setConfirmation([&](SHostWnd*, const std::wstring&, const std::wstring&) {
        ++asked;
        return IDCANCEL;
    });
    EventCmd event;
    event.nameFrom = L"btn_mouse_restore_factory";
    event.idFrom = 65647;  // a colour radio's id
    EXPECT_TRUE(host->page.onEvent(&event));
    EXPECT_TRUE(event.handled);
    EXPECT_EQ(asked, 1);
    settle();
    EXPECT_TRUE(device->light.arrivals().empty());
}

struct RestoreRow {
    const char* label;
    int answer;
    bool requested;
};

class FactoryRestore : public PageToDevice, public testing::WithParamInterface<RestoreRow> {};

TEST_P(FactoryRestore, asksFirstAndRequestsOnlyOnOk)
{
    std::wstring text;
    std::wstring caption;
    // The confirmation hook records the text and caption it is shown and checks that it is
    // parented on the host.
    host->page.setConfirmation([&](SHostWnd* parent, const std::wstring& t, const std::wstring& c) {
        EXPECT_EQ(parent, host.get());
        text = t;
        caption = c;
        return GetParam().answer;
    });
    // A saved macro the restore must take away, or leave when cancelled.
    ProfileStore& store = mouseProfileStore();
    // A macro is saved to disk first, so the restore's effect on the stored profile can be seen.
    workingProfile(store).macros = {{L"Fire", {{0x41, 0, 10, L"A"}}}};
    ASSERT_TRUE(saveProfileStore(store));

    command(L"btn_mouse_restore_factory");
    EXPECT_EQ(text, L"All settings will be restored, are you sure you want to continue?");
    // A fresh ProfileStore on the same directory reads what is on disk, not the in-memory store.
    ProfileStore saved;
    saved.directory = store.directory;
    ASSERT_TRUE(loadProfileStore(saved, kMouseProfileFileName));
    ASSERT_FALSE(saved.groups.empty());
    EXPECT_EQ(saved.groups.front().macros.empty(), GetParam().requested);
    EXPECT_EQ(caption, L"Warning");
    if (GetParam().requested) {
        ASSERT_TRUE(device->factoryRestore.waitArrivals(1));
        EXPECT_EQ(device->factoryRestore.last().value, 1);
    } else {
        settle();
        EXPECT_TRUE(device->factoryRestore.arrivals().empty());
    }
}

// The answer -1 stands for a closed dialog. Only IDOK may clear the macros and send factoryRestore
// 1; cancel and closed leave both untouched.
INSTANTIATE_TEST_SUITE_P(Answers, FactoryRestore,
                         testing::Values(RestoreRow{"ok", IDOK, true}, RestoreRow{"cancel", IDCANCEL, false},
                                         RestoreRow{"closed", -1, false}),
                         [](const auto& info) { return std::string(info.param.label); });


// What the user types into a red, green or blue box and how it is finished.
struct TypedRow {
    const char* label;
    const wchar_t* box;
    const char* typed;
    bool byEnter;                 // else by leaving the box
    // Holds the value after clamping, so the "300" row expects 255.
    std::optional<int> sent;      // the component that reaches the mouse; none when refused
};

// The page with a mouse that holds (10, 20, 30) in the first zone and (40, 50, 60) in the stage.
class Typing : public PageToDevice {
protected:
    void SetUp() override
    {
        PageToDevice::SetUp();
        // Notices are collected instead of shown, and the host is shown so the editors can take
        // focus.
        host->page.setNotice([this](SHostWnd*, const std::wstring& text, const std::wstring&) { notices.push_back(text); });
        host->show();
        // The mouse holds (10, 20, 30) in the first zone and (40, 50, 60) in the stage.
        LightDat light;
        light.area_colors[0] = RgbColor{10, 20, 30};
        device->light.shape.setCurrentValue(light, 0, false, false);
        DpiDat dpi;
        dpi.red = 40;
        dpi.green = 50;
        dpi.blue = 60;
        device->dpi.shape.setCurrentValue(dpi, 0, false, false);
        // Both blue boxes must show the reported values before any typing starts, so each test
        // begins from (10, 20, 30) and (40, 50, 60).
        ASSERT_TRUE(processEventsUntil([&] {
            return textOf(L"color_panel_b") == L"30" && textOf(L"mouse_dpi_color_panel_b") == L"60";
        }));
    }

    // Types into the box as the user does: focus, new text, then Enter or focus elsewhere.
    void type(const wchar_t* box, const QString& text, bool byEnter)
    {
        // The box's text is held by a QLineEdit inside it. selectAll then insert replaces the
        // whole text, as typing over it would.
        auto* editor = widget(box)->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->selectAll();
        editor->insert(text);
        if (byEnter) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(editor, &enter);
        } else {
            // Leaving is simulated by moving focus to the preview and also sending FocusOut
            // straight to the editor.
            widget(L"color_panel_preview")->setFocus();
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(editor, &leave);
        }
    }

    std::vector<std::wstring> notices;
};

class TypedComponents : public Typing, public testing::WithParamInterface<TypedRow> {};

TEST_P(TypedComponents, sendTheColourOrAreRefusedByName)
{
    const TypedRow& row = GetParam();
    const std::wstring box = row.box;
    const bool dpiPanel = box.starts_with(L"mouse_dpi");
    // The box is taken from the last letter of the name: r gives 0, g gives 1, and anything else
    // gives 2. For example, mouse_dpi_color_panel_b gives 2.
    const size_t component = box.back() == L'r' ? 0 : box.back() == L'g' ? 1 : 2;
    const std::wstring before = textOf(row.box);
    type(row.box, QString::fromUtf8(row.typed), row.byEnter);
    if (!row.sent) {
        ASSERT_EQ(notices.size(), 1u) << "a refused value must be told";
        const std::wstring componentName[] = {L"Red", L"Green", L"Blue"};
        EXPECT_NE(notices[0].find(componentName[component]), std::wstring::npos) << QString::fromStdWString(notices[0]).toStdString();
        // For emptyIsRefused this check always passes, because find of an empty string returns 0.
        EXPECT_NE(notices[0].find(QString::fromUtf8(row.typed).toStdWString()), std::wstring::npos);
        EXPECT_EQ(textOf(row.box), before) << "the box goes back to the colour in effect";
        settle();
        EXPECT_TRUE(device->light.arrivals().empty());
        EXPECT_TRUE(device->dpi.arrivals().empty());
        return;
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(textOf(row.box), std::to_wstring(*row.sent));
    // The other components stay as the mouse holds them.
    std::array<int, 3> expected = dpiPanel ? std::array<int, 3>{40, 50, 60} : std::array<int, 3>{10, 20, 30};
    expected[component] = *row.sent;
    std::array<int, 3> arrived{};
    if (dpiPanel) {
        ASSERT_TRUE(device->dpi.waitArrivals(1));
        const DpiDat dpi = device->dpi.last().value;
        arrived = {dpi.red, dpi.green, dpi.blue};
    } else {
        ASSERT_TRUE(device->light.waitArrivals(1));
        const RgbColor area = device->light.last().value.area_colors[0];
        arrived = {area.red, area.green, area.blue};
    }
    EXPECT_EQ(arrived, expected);
    const SColorRef preview = widget(dpiPanel ? L"mouse_dpi_color_panel_preview" : L"color_panel_preview")->backgroundColor();
    EXPECT_EQ(preview, makeColor(uint8_t(expected[0]), uint8_t(expected[1]), uint8_t(expected[2])));
}

// The accepted rows cover Enter and leaving the box, surrounding spaces, and clamping ("300" and a
// huge number to 255, "-5" to 0). The refused rows must produce a notice and no write.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TypedComponents,
    testing::Values(TypedRow{"lightGreenByEnter", L"color_panel_g", "200", true, 200},
                    TypedRow{"lightBlueByLeaving", L"color_panel_b", "17", false, 17},
                    TypedRow{"dpiBlueWithSpaces", L"mouse_dpi_color_panel_b", " 77 ", true, 77},
                    TypedRow{"aboveTheRangeIsClamped", L"color_panel_g", "300", true, 255},
                    TypedRow{"hugeNumberIsClamped", L"mouse_dpi_color_panel_g", "99999999999999", false, 255},
                    TypedRow{"negativeIsClamped", L"color_panel_r", "-5", true, 0},
                    TypedRow{"lettersAreRefused", L"color_panel_r", "abc", true, std::nullopt},
                    TypedRow{"trailingLettersAreRefused", L"mouse_dpi_color_panel_g", "12a", false, std::nullopt},
                    TypedRow{"fractionIsRefused", L"color_panel_b", "1.5", true, std::nullopt},
                    TypedRow{"emptyIsRefused", L"mouse_dpi_color_panel_r", "", true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// What the mouse reports while the user types does not replace the typing.
TEST_F(Typing, keepsWhatIsBeingTypedWhenTheMouseReports)
{
    auto* editor = widget(L"color_panel_g")->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->selectAll();
    // Text is typed into the green box but not finished with Enter or by leaving.
    editor->insert(QStringLiteral("12"));
    LightDat light;
    light.area_colors[0] = RgbColor{1, 2, 3};
    device->light.shape.setCurrentValue(light, 0, false, false);
    DpiDat dpi;
    dpi.red = 4;
    device->dpi.shape.setCurrentValue(dpi, 0, false, false);
    // The DPI report is set last, so its red box showing 4 is taken as the point where the page
    // has handled both reports.
    ASSERT_TRUE(processEventsUntil([&] { return textOf(L"mouse_dpi_color_panel_r") == L"4"; }));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(textOf(L"color_panel_r"), L"1") << "the boxes not being typed in follow the mouse";
    EXPECT_EQ(editor->text(), QStringLiteral("12"));
}

// The same value again changes nothing, so nothing is sent.
TEST_F(PageToDevice, typingTheShownValueSendsNothing)
{
    auto* editor = widget(L"color_panel_r")->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The box gets back the exact text it already shows. Enter then finishes an unchanged value,
    // and no light write may follow.
    editor->setText(QString::fromStdWString(textOf(L"color_panel_r")));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(editor, &enter);
    settle();
    EXPECT_TRUE(device->light.arrivals().empty());
}

// A colour chosen on a pad or with a preset is marked on the pad where it lies.
TEST_F(PageToDevice, padsMarkTheChosenColour)
{
    auto* lightPad = widget<SSImage>(L"color_panel_pad");
    auto* dpiPad = widget<SSImage>(L"mouse_dpi_color_panel_pad");
    ASSERT_TRUE(lightPad && dpiPad);
    // The click is sent without showing the host or resizing the pad, and the marker must sit
    // exactly at the pressed point.
    const QPoint clicked(200, 40);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(clicked), QPointF(clicked), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(lightPad, &press);
    EXPECT_EQ(lightPad->marker(), std::optional<QPoint>(clicked));

    command(L"mouse_dpi_color_panel_defcol3");  // blue: on the pad
    ASSERT_TRUE(dpiPad->marker().has_value());
    const QRgb marked = dpiPad->colourAt(*dpiPad->marker());
    // The marked pixel must be close to pure blue: red plus green plus the blue shortfall may
    // total at most 24.
    EXPECT_LE(qRed(marked) + qGreen(marked) + (255 - qBlue(marked)), 24) << std::hex << marked;
    command(L"mouse_dpi_color_panel_defcol0");  // black: nowhere on the pad
    // A preset colour that appears nowhere on the pad clears the marker instead of leaving the
    // previous one.
    EXPECT_FALSE(dpiPad->marker().has_value());
}

}  // namespace
}  // namespace pagetest
