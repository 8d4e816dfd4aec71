// The page's layout in each of the ten light-effect states: the right groups
// show, every named widget of the page exists with its class, and nothing
// shown overlaps or spills out of its parent.

#include "PageFixture.h"

#include "toolkit/SComboBox.h"

#include <QRect>

#include <optional>

#include <string>

namespace pagetest {
namespace {

// The eight group names, in the order visibilityPattern reads them. Each EffectRow pattern has one
// character per entry here, and everyNamedWidgetExistsWithItsClass also checks each entry, so
// adding, removing or reordering a group means rewriting every row.
constexpr const wchar_t* kGroups[] = {
    L"bar_mouse_dir_parent",   L"gp_dir_left_right",           L"gp_dir_fen_he",         L"gp_mouse_color_parent",
    L"bar_mouse_speed_parent", L"bar_mouse_brightness_parent", L"color_panel_container", L"color_area_container",
};

// One parameter row: the effect index written as the device's current value, and the pattern
// visibilityPattern must reach afterwards.
struct EffectRow {
    int effect;
    const char* shown;  // one character per group of kGroups: 1 shown, 0 hidden
};

class EffectStates : public PageTest, public testing::WithParamInterface<EffectRow> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        openPage();
        // The host is resized before it is shown so that the geometry checked by
        // shownWidgetsDoNotOverlap always comes from the same 924 by 520 window.
        host->resize(924, 520);
        host->show();
    }

    void showEffect(int effect)
    {
        // The effect arrives as a device report, and events are processed until the pattern
        // matches the row. On timeout the pattern actually reached is printed. ASSERT_TRUE in a
        // helper only returns from the helper, so the calling test keeps running after a mismatch,
        // with the failure recorded.
        device->effectIndex.shape.setCurrentValue(effect, 0, false, false);
        ASSERT_TRUE(processEventsUntil([&] { return visibilityPattern() == GetParam().shown; }))
            << "shown: " << visibilityPattern();
    }

    std::string visibilityPattern() const
    {
        // For example, effect 0's "11001100" means that only bar_mouse_dir_parent,
        // gp_dir_left_right, bar_mouse_speed_parent and bar_mouse_brightness_parent are shown.
        std::string pattern;
        for (const wchar_t* name : kGroups) {
            const SWindow* group = host->findChildByName(name);
            // A name that is not found gives '?', which no row contains, so a missing group always
            // fails the match instead of counting as hidden.
            pattern += group == nullptr ? '?' : (group->isHidden() ? '0' : '1');
        }
        return pattern;
    }
};

// The whole check lives in showEffect's assertion.
TEST_P(EffectStates, showTheirGroups) { showEffect(GetParam().effect); }

// Shown widgets stay inside their parents and siblings do not cover each other.
TEST_P(EffectStates, shownWidgetsDoNotOverlap)
{
    showEffect(GetParam().effect);
    // One more event pass after the pattern matches lets events queued by the last visibility
    // change be handled before any geometry is read.
    QCoreApplication::processEvents();
    // Parents that are not visible are skipped, so the children of hidden groups are never
    // measured.
    host->root()->forEachDescendant([](SWindow& parent) {
        if (!parent.isVisible()) {
            return;
        }
        std::vector<SWindow*> shown;
        for (SWindow* child : parent.childWindows()) {
            if (child->isVisible()) {
                shown.push_back(child);
            }
        }
        // Child geometry is compared with a rectangle at (0, 0) of the parent's size, meaning in
        // the parent's own coordinates.
        const QRect inside(QPoint(0, 0), parent.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            const QRect a = shown[i]->geometry();
            EXPECT_TRUE(inside.contains(a)) << QString::fromStdWString(shown[i]->name()).toStdString() << " leaves "
                                            << QString::fromStdWString(parent.name()).toStdString();
            // Each pair of shown siblings is compared once because j starts after i.
            // QRect::intersects needs at least one shared pixel, so siblings whose edges only
            // touch still pass.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(a.intersects(shown[j]->geometry()))
                    << QString::fromStdWString(shown[i]->name()).toStdString() << " covers "
                    << QString::fromStdWString(shown[j]->name()).toStdString() << " in "
                    << QString::fromStdWString(parent.name()).toStdString();
            }
        }
    });
}

// Effects 0 to 9 give the test names effect0 to effect9. Effects 2, 3, 6 and 7 share a pattern and
// must show the same groups.
INSTANTIATE_TEST_SUITE_P(Effects, EffectStates,
                         testing::Values(EffectRow{0, "11001100"}, EffectRow{1, "01000110"}, EffectRow{2, "00111100"},
                                         EffectRow{3, "00111100"}, EffectRow{4, "00101100"}, EffectRow{5, "01000101"},
                                         EffectRow{6, "00111100"}, EffectRow{7, "00111100"}, EffectRow{8, "10101100"},
                                         EffectRow{9, "00101100"}),
                         [](const auto& info) { return "effect" + std::to_string(info.param.effect); });

// Unlike EffectStates, this fixture neither resizes nor shows the host, so its tests rely on
// isHidden and never on visibility.
class PageLayout : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        openPage();
    }
};

TEST_F(PageLayout, effectOutsideTheTenChangesNoGroup)
{
    // Effect 5 (pattern 01000101) first shows color_area_container and hides gp_dir_fen_he, which
    // gives a known state. Then 10 and -1, both outside the ten rows, are reported. After settle
    // both groups must still be as effect 5 left them.
    device->effectIndex.shape.setCurrentValue(5, 0, false, false);
    SWindow* area = widget(L"color_area_container");
    ASSERT_TRUE(processEventsUntil([&] { return !area->isHidden(); }));
    device->effectIndex.shape.setCurrentValue(10, 0, false, false);
    device->effectIndex.shape.setCurrentValue(-1, 0, false, false);
    settle();
    EXPECT_FALSE(area->isHidden());
    EXPECT_TRUE(widget(L"gp_dir_fen_he")->isHidden());
}

struct NamedRow {
    // Looked up together with classTag, so a widget with the right name but another class counts
    // as missing.
    const wchar_t* name;
    const wchar_t* classTag;
};

// Every widget the page looks up, with the class it must have.
TEST_F(PageLayout, everyNamedWidgetExistsWithItsClass)
{
    std::vector<NamedRow> rows = {
        {L"img_keyboard", L"cbimg"},
        {L"cmb_profile", L"combobox"},
        {L"cmb_light_mode_normal", L"combobox"},
        {L"cmb_mouse_dpi_index", L"combobox"},
        {L"bar_mouse_brightness", L"sliderbar"},
        {L"bar_mouse_speed", L"sliderbar"},
        {L"bar_mouse_dpi_grade", L"sliderbar"},
        {L"text_mouse_dpi_grade", L"text"},
        {L"color_panel_pad", L"stimage"},
        {L"color_panel_preview", L"window"},
        {L"color_panel_r", L"edit"},
        {L"color_panel_g", L"edit"},
        {L"color_panel_b", L"edit"},
        {L"mouse_dpi_color_panel_pad", L"stimage"},
        {L"mouse_dpi_color_panel_preview", L"window"},
        {L"mouse_dpi_color_panel_r", L"edit"},
        {L"mouse_dpi_color_panel_g", L"edit"},
        {L"mouse_dpi_color_panel_b", L"edit"},
        {L"mouse_dpi_color_panel_container", L"window"},
        {L"btn_mouse_restore_factory", L"window"},
        {L"radio_direction_left", L"radio"},
        {L"radio_direction_right", L"radio"},
        {L"radio_direction_fen", L"radio"},
        {L"radio_direction_he", L"radio"},
    };
    // Each group of kGroups must exist as a plain window.
    for (const wchar_t* group : kGroups) {
        rows.push_back({group, L"window"});
    }
    // The generated names are owned here, and rows keep only c_str() pointers into them. generated
    // is complete before any pointer is taken and is not touched afterwards, so the pointers stay
    // valid through the check loop.
    std::vector<std::wstring> generated;
    // Eight indices times seven names each give 56 names: colour radios, both panels' preset
    // swatches, and four areas' swatches.
    for (int i = 0; i < 8; ++i) {
        generated.push_back(L"radio_mouse_color" + std::to_wstring(i));
        generated.push_back(L"mouse_color_panel_defcol" + std::to_wstring(i));
        generated.push_back(L"mouse_dpi_color_panel_defcol" + std::to_wstring(i));
        for (int area = 1; area <= 4; ++area) {
            generated.push_back(L"mouse_color_area" + std::to_wstring(area) + L"_defcol" + std::to_wstring(i));
        }
    }
    for (const std::wstring& name : generated) {
        // Only names starting with "radio" are expected to be radios; all the others are plain
        // windows.
        rows.push_back({name.c_str(), name.starts_with(L"radio") ? L"radio" : L"window"});
    }
    for (const NamedRow& row : rows) {
        const SWindow* found = host->findChildByName(row.name, row.classTag);
        EXPECT_NE(found, nullptr) << QString::fromStdWString(row.name).toStdString();
        if (found != nullptr) {
            // Besides existing, the widget must carry the id that app->namedIds() holds for its
            // name. The id is wrapped in std::optional so it can be compared with what idOf
            // returns.
            EXPECT_EQ(std::optional<int32_t>(found->id()), app->namedIds().idOf(row.name))
                << QString::fromStdWString(row.name).toStdString();
        }
    }
}

// The widgets that only show a value of the mouse have no named id.
TEST_F(PageLayout, everyValueDisplayExistsWithItsClass)
{
    // These widgets are only checked for existence and class; their ids are not compared with
    // namedIds.
    const NamedRow rows[] = {
        {L"text_mouse_speed", L"text"},           {L"text_mouse_brightness", L"text"},
        {L"color_area1_current", L"window"},      {L"color_area2_current", L"window"},
        {L"color_area3_current", L"window"},      {L"color_area4_current", L"window"},
    };
    for (const NamedRow& row : rows) {
        EXPECT_NE(host->findChildByName(row.name, row.classTag), nullptr) << QString::fromStdWString(row.name).toStdString();
    }
}

TEST_F(PageLayout, comboBoxesOfferThreeModesTenEffectsEightStages)
{
    const struct {
        const wchar_t* name;
        int count;
    } rows[] = {{L"cmb_profile", 3}, {L"cmb_light_mode_normal", 10}, {L"cmb_mouse_dpi_index", 8}};
    for (const auto& row : rows) {
        auto* combo = host->findChildByName<SComboBox>(row.name);
        // ASSERT_NE stops the whole test at the first combo that is missing or not an SComboBox.
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->getCount(), row.count) << QString::fromStdWString(row.name).toStdString();
    }
}

}  // namespace
}  // namespace pagetest
