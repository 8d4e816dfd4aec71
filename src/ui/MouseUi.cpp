/*
 * Runs the mouse settings page: it finds its widgets by name or id, binds the `controls_` channels
 * to handlers that show what the mouse reports, and turns clicks, slider moves, combo choices,
 * colour-pad picks and typed colour components into `controls_` changes. `initPage` must run
 * first, since every lookup goes through `root_`. Clicking a button on the mouse picture runs the
 * macro editor on the working profile, sends the chosen assignment, and saves through
 * `saveMouseProfile`. That save applies a change function to the profile file's latest contents.
 * The status bytes in `shownStatus_` and the per-stage levels in `stageLevels_` are kept between
 * channel updates for tooltips and stage labels.
 */
#include "ui/MouseUi.h"

#include "config/ProfileFile.h"
#include "config/ProfileLock.h"
#include "shape/ShapeHook.h"
#include "toolkit/Events.h"
#include "toolkit/SComboBox.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/SMessageBox.h"
#include "toolkit/SSliderBar.h"
#include "toolkit/SWindow.h"
#include "toolkit/WindowMessages.h"
#include "frontend/MouseTables.h"
#include "ui/ButtonTooltip.h"
#include "ui/ColourComponentText.h"
#include "ui/DataNames.h"
#include "ui/EditorChoice.h"
#include "ui/MacroRecordDlg.h"
#include "ui/MouseUiTables.h"
#include "ui/WidgetMap.h"
#include "ui/widgets/CoordButtonImage.h"

#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <initializer_list>
#include <utility>

namespace {

// Widget ids of the page's buttons and combo boxes.
constexpr int kColourRadioFirst = 65647;  // "radio_mouse_color0"
constexpr int kColourRadioLast = 65654;   // "radio_mouse_color7"
// Only seven radios are collected in `initPage`, at ids 65647 to 65653, so each radio's position
// in `colourRadios_` equals its offset from `kColourRadioFirst`.
constexpr int kShownColourRadios = 7;     // list A: "radio_mouse_color0" to 6
constexpr int kDirectionLeft = 65637;     // "radio_direction_left"
constexpr int kDirectionRight = 65638;    // "radio_direction_right"
constexpr int kDirectionSplit = 65640;    // "radio_direction_fen"
constexpr int kDirectionMerge = 65641;    // "radio_direction_he"
constexpr int kLightPresetFirst = 65594;  // "mouse_color_panel_defcol0"
constexpr int kLightPresetLast = 65601;
constexpr int kAreaPresetFirst = 65603;   // "mouse_color_area1_defcol0"
constexpr int kAreaPresetLast = 65634;    // "mouse_color_area4_defcol7"
constexpr int kDpiPresetFirst = 65662;    // "mouse_dpi_color_panel_defcol0"
constexpr int kDpiPresetLast = 65669;
constexpr int kEffectComboId = 65586;     // "cmb_light_mode_normal"
constexpr int kDpiStageComboId = 65655;   // "cmb_mouse_dpi_index"
constexpr int kModeComboId = 65675;       // "cmb_profile"
// Area preset ids run eight per area, starting with area 0: offset k from `kAreaPresetFirst` is
// preset k % 8 of area k / 8.
constexpr size_t kPresetsPerArea = 8;

constexpr wchar_t kRestoreButton[] = L"btn_mouse_restore_factory";
constexpr wchar_t kBrightnessBar[] = L"bar_mouse_brightness";
constexpr wchar_t kSpeedBar[] = L"bar_mouse_speed";
constexpr wchar_t kDpiLevelBar[] = L"bar_mouse_dpi_grade";
constexpr char kRestoreText[] = "All settings will be restored, are you sure you want to continue?";
constexpr char kRestoreCaption[] = "Warning";

// Both ends are included, so `first` and `last` themselves are in range.
constexpr bool inRange(int value, int first, int last) { return first <= value && value <= last; }

// A picked colour arrives with blue in the low byte; the page keeps red there.
constexpr SColorRef exchangeRedBlue(std::uint32_t colour)
{
    // Keeps the top and green bytes and swaps the low and third bytes: 0x00112233 becomes
    // 0x00332211.
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// `index` must be a valid position in `presetColors`; callers pass id offsets 0 to 7, and every
// preset gets the alpha `kPresetAlpha`.
SColorRef presetColour(size_t index)
{
    const PresetColor& preset = presetColors[index];
    return makeColor(preset.red, preset.green, preset.blue, kPresetAlpha);
}

// A missing widget is skipped, so the callers need no null checks of their own.
void showNumber(SWindow* widget, int value)
{
    if (widget != nullptr) {
        widget->setWindowText(std::to_wstring(value));
    }
}

// A component box shows a new value unless the user is typing in it: the
// mouse's answer to an earlier change must not undo what is being typed.
void showComponent(SWindow* edit, int value)
{
    // Both checks are needed: focus alone would block updates on a box the user only clicked, and
    // a modified box without focus has already been handled by `editingFinished`.
    const auto* editor = edit != nullptr ? edit->findChild<QLineEdit*>() : nullptr;
    if (editor != nullptr && editor->hasFocus() && editor->isModified()) {
        return;
    }
    showNumber(edit, value);
}

SColorRef opaque(const RgbColor& colour) { return makeColor(colour.red, colour.green, colour.blue); }

std::uint8_t componentOf(SColorRef colour, size_t component)
{
    // The order red, green, blue matches `ColourPanel::components`; `at` throws for a component
    // above 2.
    const std::array<std::uint8_t, 3> components{colorRed(colour), colorGreen(colour), colorBlue(colour)};
    return components.at(component);
}

// "#RRGGBB", as a swatch's tooltip tells its colour.
std::wstring colourName(SColorRef colour)
{
    // Red 0x12, green 0xAB, blue 0x05 pack into 0x12AB05, giving "#12AB05". The width of 6 with
    // '0' padding keeps leading zeros, so pure blue 0x0000FF gives "#0000FF".
    return QStringLiteral("#%1").arg(colorRed(colour) << 16 | colorGreen(colour) << 8 | colorBlue(colour), 6, 16,
                                     QLatin1Char('0')).toUpper().toStdWString();
}

// The editor `MouseUi` runs unless `editor_` is replaced; the result is the dialog's end code,
// which `onCoordButton` checks against IDOK and `kDeleteResult`.
int defaultEditor(ProfileGroup& profile, const std::map<int, std::wstring>& buttonNames, SHostWnd* parent)
{
    MacroRecordDlg dialog(profile, buttonNames);
    return dialog.doModal(parent);
}

// The message box's button code is returned; `restoreFactorySettings` acts only when it equals
// IDOK.
int defaultConfirmation(SHostWnd* parent, const std::wstring& text, const std::wstring& caption)
{
    // Restoring cannot be undone: Enter alone must not do it.
    return SMessageBox(parent, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
}

void defaultNotice(SHostWnd* parent, const std::wstring& text, const std::wstring& caption)
{
    SMessageBox(parent, text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace

// These defaults open real dialogs; `onCoordButton`, `restoreFactorySettings` and the notices call
// only the members, so replacing them changes every use.
MouseUi::MouseUi() : editor_(&defaultEditor), confirmation_(&defaultConfirmation), notice_(&defaultNotice) {}

// Each pad keeps a raw pointer to a proxy that its panel owns and destroys with this page. The
// pointer is cleared only while it is still ours, so a proxy installed by someone else is left
// alone.
MouseUi::~MouseUi()
{
    unregisterHook(this);
    if (picture_) {
        picture_->setListener(nullptr);
    }
    for (ColourPanel* panel : {&lightPanel_, &dpiPanel_}) {
        if (panel->pad && panel->pad->funcProxy() == panel->proxy.get()) {
            panel->pad->setFuncProxy(nullptr);
        }
    }
}

template <class T>
T* MouseUi::find(const wchar_t* name) const
{
    // Returns null until `initPage` has set `root_`, and also when no child has that name and
    // type.
    return root_ != nullptr ? root_->findChildByName<T>(name) : nullptr;
}

void MouseUi::initPage(SWindow* root, SHostWnd* window)
{
    // `root_` must be set before any `find` call below, since every lookup goes through it.
    root_ = root;
    window_ = window;
    registerHook(this, window);
    installWidgetMapIfAsked();

    picture_ = find<CoordButtonImage>(L"img_keyboard");
    // The tooltip and the click listener exist only when the layout has the picture.
    if (picture_) {
        picture_->setListener(this);
        tooltip_ = std::make_unique<ButtonTooltip>(*picture_,
                                                   [this](const CoordButtonItem& item) { return buttonTooltip(item); });
    }

    const auto subscribeCombo = [this](QPointer<SComboBox>& combo, const wchar_t* name) {
        combo = find<SComboBox>(name);
        if (combo) {
            combo->subscribeEvent(EventCBSelChange::kEventId, this, &MouseUi::onComboChanged);
        }
    };
    // The subscription is made only for combo boxes that are found; a missing one stays null and
    // its channel handler skips it.
    subscribeCombo(effectCombo_, L"cmb_light_mode_normal");
    subscribeCombo(modeCombo_, L"cmb_profile");

    speedBar_ = find<SSliderBar>(kSpeedBar);
    brightnessBar_ = find<SSliderBar>(kBrightnessBar);
    speedText_ = find<SWindow>(L"text_mouse_speed");
    brightnessText_ = find<SWindow>(L"text_mouse_brightness");
    for (size_t area = 0; area < zoneSwatches_.size(); ++area) {
        // Area 0 uses "color_area1_current": names count from 1 and slots from 0.
        zoneSwatches_[area] = find<SWindow>((L"color_area" + std::to_wstring(area + 1) + L"_current").c_str());
    }
    // A radio that is missing leaves a null slot rather than being skipped. Slot i therefore
    // always stands for the i-th id, which `onLightChanged` compares with `color_index` and
    // `direction`.
    const auto collectRadios = [this](std::vector<QPointer<SWindow>>& list, std::initializer_list<int> ids) {
        list.clear();
        for (int id : ids) {
            list.emplace_back(root_ != nullptr ? root_->findChildById(id, L"radio") : nullptr);
        }
    };
    collectRadios(colourRadios_, {65647, 65648, 65649, 65650, 65651, 65652, 65653});
    collectRadios(leftRightRadios_, {kDirectionLeft, kDirectionRight});
    collectRadios(splitMergeRadios_, {kDirectionSplit, kDirectionMerge});

    effectGroups_.clear();
    for (const wchar_t* name : kEffectGroupNames) {
        effectGroups_.emplace_back(find<SWindow>(name));
    }
    const auto findPanel = [this](ColourPanel& panel, const std::wstring& prefix,
                                  void (MouseUi::*handler)(unsigned, int, int, std::uint32_t*)) {
        panel.pad = find<SSImage>((prefix + L"_pad").c_str());
        panel.preview = find<SWindow>((prefix + L"_preview").c_str());
        panel.components = {find<SWindow>((prefix + L"_r").c_str()), find<SWindow>((prefix + L"_g").c_str()),
                            find<SWindow>((prefix + L"_b").c_str())};
        // A component that is not an edit box is dropped before `watchTypedComponents` runs, so
        // only edit boxes are watched and shown.
        for (QPointer<SWindow>& edit : panel.components) {
            if (edit && !edit->isClass(L"edit")) {
                edit = nullptr;
            }
        }
        watchTypedComponents(panel);
        if (panel.pad) {
            // The proxy is owned by the panel and only borrowed by the pad, which is why the
            // destructor detaches it.
            auto proxy = std::make_unique<SSImage::FuncProxy<MouseUi>>(this, handler);
            panel.pad->setFuncProxy(proxy.get());
            panel.proxy = std::move(proxy);
        }
    };
    findPanel(lightPanel_, L"color_panel", &MouseUi::onLightPadColour);

    subscribeCombo(dpiStageCombo_, L"cmb_mouse_dpi_index");
    dpiLevelBar_ = find<SSliderBar>(kDpiLevelBar);
    findPanel(dpiPanel_, L"mouse_dpi_color_panel", &MouseUi::onDpiPadColour);
    dpiValueText_ = find<SWindow>(L"text_mouse_dpi_grade");
    // A value text of any other class is dropped, and DPI values are then not shown at all.
    if (dpiValueText_ && !dpiValueText_->isClass(L"text")) {
        dpiValueText_ = nullptr;
    }

    controls_.mode().bind(this, &MouseUi::onModeChanged, true);
    controls_.effectIndex().bind(this, &MouseUi::onEffectIndexChanged, true);
    controls_.light().bind(this, &MouseUi::onLightChanged, true);
    controls_.dpiStage().bind(this, &MouseUi::onDpiStageChanged, true);
    controls_.dpi().bind(this, &MouseUi::onDpiChanged, true);
    // The status buffer is zeroed before binding, so the first update starts from "no button
    // assigned".
    for (uint32_t i = 0; i < status_.length(); ++i) {
        status_.data()[i] = 0;
    }
    status_.bind(this, &MouseUi::onStatusChanged, true);
    connection_.bind(this, &MouseUi::onConnectionChanged, false);

    // Told once the window is up rather than while it is being built; the
    // window owns the page, so the queued call dies with it.
    if (window != nullptr) {
        // Queued with a zero delay so the notice appears after the window is shown. Because
        // `window` is the context object, the call is dropped if the window goes first.
        QTimer::singleShot(0, window, [this] { tellUnreadableProfile(mouseProfileStore()); });
    }
}

bool MouseUi::onEvent(EventArgs* event)
{
    if (event == nullptr) {
        return false;
    }
    // An event is marked handled only when a handler took it; others pass on to later handlers.
    bool taken = false;
    if (event->id == EventCmd::kEventId) {
        taken = onCommand(event);
    } else if (event->id == EventSliderPos::kEventId) {
        taken = onSlider(event);
    }
    if (taken) {
        event->handled = true;
    }
    return taken;
}

bool MouseUi::onCommand(EventArgs* event)
{
    const int id = event->idFrom;
    // The restore button is matched by name before the id ranges are tried.
    if (event->nameFrom == kRestoreButton) {
        restoreFactorySettings();
        return true;
    }
    if (inRange(id, kColourRadioFirst, kColourRadioLast)) {
        LightChange change;
        // Radio 65650 gives colour index 3.
        change.colorIndex = id - kColourRadioFirst;
        controls_.changeLight(change);
        return true;
    }
    if (id == kDirectionLeft || id == kDirectionRight || id == kDirectionSplit || id == kDirectionMerge) {
        LightChange change;
        // Left and split map to 0, right and merge to 1. Both pairs share `light.direction`,
        // matching the index-for-index check in `onLightChanged`.
        change.direction = (id == kDirectionRight || id == kDirectionMerge) ? 1 : 0;
        controls_.changeLight(change);
        return true;
    }
    if (inRange(id, kLightPresetFirst, kLightPresetLast)) {
        // Panel presets always colour area 0.
        applyLightColour(presetColour(static_cast<size_t>(id - kLightPresetFirst)), 0);
        return true;
    }
    if (inRange(id, kAreaPresetFirst, kAreaPresetLast)) {
        // Id 65620 gives k = 17: preset 17 % 8 = 1 goes to area 17 / 8 = 2.
        const auto k = static_cast<size_t>(id - kAreaPresetFirst);
        applyLightColour(presetColour(k % kPresetsPerArea), k / kPresetsPerArea);
        return true;
    }
    if (inRange(id, kDpiPresetFirst, kDpiPresetLast)) {
        applyDpiColour(presetColour(static_cast<size_t>(id - kDpiPresetFirst)));
        return true;
    }
    return false;
}

bool MouseUi::onSlider(EventArgs* event)
{
    const auto* slider = event->as<EventSliderPos>();
    if (slider == nullptr) {
        return false;
    }
    const int position = slider->nPos;
    const std::wstring& name = event->nameFrom;
    if (name == kBrightnessBar || name == kSpeedBar) {
        LightChange change;
        (name == kBrightnessBar ? change.brightness : change.speed) = static_cast<uint8_t>(position);
        controls_.changeLight(change);
        showNumber(name == kBrightnessBar ? brightnessText_ : speedText_, position);
        return true;
    }
    if (name == kDpiLevelBar) {
        // The DPI value and the stage label are updated locally as the bar moves. A label is kept
        // only while a mouse is connected and a stage is known.
        controls_.chooseDpiLevel(position);
        showDpiValue(position);
        const int* stage = controls_.dpiStage().tryAt(-1);
        if (connected_ && stage != nullptr) {
            showStageLevel(*stage, position);
        }
        return true;
    }
    return false;
}

bool MouseUi::onComboChanged(EventArgs* event)
{
    const auto* change = event->as<EventCBSelChange>();
    if (change == nullptr) {
        return false;
    }
    // Ids that are not among the three combo ids are ignored. The result is false in every case,
    // so the event is never marked taken here.
    switch (event->idFrom) {
    case kEffectComboId:
        controls_.chooseEffect(change->nCurSel);
        break;
    case kDpiStageComboId:
        controls_.chooseDpiStage(change->nCurSel);
        break;
    case kModeComboId:
        controls_.chooseMode(change->nCurSel);
        break;
    default:
        break;
    }
    return false;
}

void MouseUi::onLightPadColour(unsigned, int, int, std::uint32_t* colour)
{
    // The pad hands colours in the opposite byte order, so they are swapped before use; a null
    // colour is ignored.
    if (colour != nullptr) {
        applyLightColour(exchangeRedBlue(*colour), 0);
    }
}

void MouseUi::onDpiPadColour(unsigned, int, int, std::uint32_t* colour)
{
    if (colour != nullptr) {
        applyDpiColour(exchangeRedBlue(*colour));
    }
}

void MouseUi::applyLightColour(SColorRef colour, size_t area)
{
    LightChange change;
    // `at` throws for an area beyond the change's `areas`. Only that area's colour is set in the
    // change.
    change.areas.at(area) = RgbColor{colorRed(colour), colorGreen(colour), colorBlue(colour)};
    controls_.changeLight(change);
    // The panel and swatches are redrawn from the newest value on the light channel rather than
    // from `colour` itself.
    if (const LightDat* light = controls_.light().tryAt(-1)) {
        showLightColours(*light);
    }
}

void MouseUi::applyDpiColour(SColorRef colour)
{
    // The panel is drawn before sending, and the alpha passes through unchanged to the stage
    // colour.
    showPanelColour(dpiPanel_, colour);
    controls_.chooseStageColour(StageColour{colorRed(colour), colorGreen(colour), colorBlue(colour), colorAlpha(colour)});
}

void MouseUi::watchTypedComponents(ColourPanel& panel)
{
    for (size_t component = 0; component < panel.components.size(); ++component) {
        // Each connection captures `panel` by reference and uses `editWatch_` as its context;
        // panels are members of this page.
        auto* editor = panel.components[component] ? panel.components[component]->findChild<QLineEdit*>() : nullptr;
        if (editor != nullptr) {
            // Enter, or leaving the box after changing it.
            QObject::connect(editor, &QLineEdit::editingFinished, &editWatch_,
                             [this, &panel, component] { onComponentTyped(panel, component); });
        }
    }
}

void MouseUi::onComponentTyped(ColourPanel& panel, size_t component)
{
    SWindow* edit = panel.components.at(component);
    if (edit == nullptr) {
        return;
    }
    // The preview holds the colour last shown or sent; the other two
    // components come from it, whatever their boxes hold meanwhile.
    const SColorRef shown = panel.preview ? panel.preview->backgroundColor() : makeColor(0, 0, 0);
    const std::wstring typed = edit->windowText();
    const std::optional<std::uint8_t> value = parseColourComponent(typed);
    if (!value) {
        // An unreadable entry is put back to the shown component and reported; nothing is sent.
        showNumber(edit, componentOf(shown, component));
        static constexpr const char* kComponentNames[] = {"Red", "Green", "Blue"};
        const QString text = translate("%1 takes a whole number from 0 to 255; \"%2\" is not one.")
                                 .arg(translate(kComponentNames[component]), QString::fromStdWString(typed));
        notice_(window_, text.toStdWString(), translate("Colour not changed").toStdWString());
        return;
    }
    showNumber(edit, *value);
    // Retyping the value already shown sends nothing.
    if (componentOf(shown, component) == *value) {
        return;
    }
    // If the preview shows (10, 20, 30) and "200" is typed in the green box, then (10, 200, 30) is
    // sent.
    std::array<std::uint8_t, 3> rgb{colorRed(shown), colorGreen(shown), colorBlue(shown)};
    rgb.at(component) = *value;
    const SColorRef colour = makeColor(rgb[0], rgb[1], rgb[2]);
    // The target is chosen by the panel's address: the light panel applies to area 0, and any
    // other panel goes to the DPI stage colour.
    if (&panel == &lightPanel_) {
        applyLightColour(colour, 0);
    } else {
        applyDpiColour(colour);
    }
}

void MouseUi::showPanelColour(ColourPanel& panel, SColorRef colour)
{
    if (panel.preview) {
        panel.preview->setBackgroundColor(colour);
    }
    for (size_t component = 0; component < panel.components.size(); ++component) {
        // `showComponent` leaves a box alone while the user is typing in it, while the preview
        // still updates.
        showComponent(panel.components[component], componentOf(colour, component));
    }
    if (panel.pad) {
        // The pad marks colours in 0xRRGGBB form, so red 0x12, green 0xAB, blue 0x05 become
        // 0x12AB05.
        panel.pad->markColour(static_cast<std::uint32_t>(colorRed(colour)) << 16 |
                              static_cast<std::uint32_t>(colorGreen(colour)) << 8 | colorBlue(colour));
    }
}

void MouseUi::showLightColours(const LightDat& light)
{
    for (size_t area = 0; area < zoneSwatches_.size(); ++area) {
        // Areas whose swatch is missing are skipped, but the light panel is still drawn from area
        // 0.
        if (SWindow* swatch = zoneSwatches_[area]) {
            const SColorRef colour = opaque(light.area_colors[area]);
            swatch->setBackgroundColor(colour);
            swatch->setToolTipText(colourName(colour));
        }
    }
    // The one-colour effects use the first area's colour.
    showPanelColour(lightPanel_, opaque(light.area_colors[0]));
}

void MouseUi::restoreFactorySettings()
{
    // Anything but IDOK, including a closed box, cancels the restore.
    if (confirmation_(window_, translate(kRestoreText).toStdWString(), translate(kRestoreCaption).toStdWString()) !=
        IDOK) {
        return;
    }
    // The mouse is reset first and then the saved profile, through the same save path as other
    // changes.
    controls_.restoreFactorySettings();
    resetProfile();
}

void MouseUi::resetProfile()
{
    // The reset is applied to the file's latest contents, not to the copy in memory.
    saveMouseProfile(mouseProfileStore(), [](ProfileStore& latest) { resetProfileStore(latest); });
}

void MouseUi::onModeChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int)
{
    // Only the first value is used; an empty update changes nothing.
    if (modeCombo_ && length > 0) {
        modeCombo_->setCurSel(values[0]);
    }
}

void MouseUi::onEffectIndexChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t,
                                   int param)
{
    if (length == 0) {
        return;
    }
    // The page's own choice already shows in its list (and a late echo of it
    // must not undo a newer one); the mouse's and other front ends' are shown.
    if (param != controls_.effectWriteParam() && effectCombo_) {
        effectCombo_->setCurSel(values[0]);
    }
    showEffectGroups(values[0]);
}

void MouseUi::showEffectGroups(int effectIndex)
{
    // An effect index outside the visibility table leaves every group as it is.
    if (effectIndex < 0 || static_cast<size_t>(effectIndex) >= kEffectGroupVisibility.size()) {
        return;
    }
    const EffectGroupRow& row = kEffectGroupVisibility[static_cast<size_t>(effectIndex)];
    for (size_t i = 0; i < effectGroups_.size(); ++i) {
        if (effectGroups_[i]) {
            // Entry i of the row shows or hides group i, in the order of `kEffectGroupNames`;
            // missing groups are skipped.
            effectGroups_[i]->setWindowVisible(row[i]);
        }
    }
}

void MouseUi::onDpiStageChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int)
{
    if (dpiStageCombo_ && length > 0) {
        dpiStageCombo_->setCurSel(values[0]);
    }
}

void MouseUi::onLightChanged(int, const LightDat* values, uint32_t length, uint32_t, uint32_t, uint32_t, int)
{
    if (length == 0) {
        return;
    }
    const LightDat& light = values[0];
    // Exactly one radio is checked: the one whose position equals `color_index`. If the index is
    // outside the list, none is.
    for (size_t i = 0; i < colourRadios_.size(); ++i) {
        if (colourRadios_[i]) {
            colourRadios_[i]->setCheck(static_cast<int32_t>(i) == light.color_index);
        }
    }
    if (brightnessBar_) {
        brightnessBar_->setValue(light.brightness);
    }
    if (speedBar_) {
        speedBar_->setValue(light.speed);
    }
    showNumber(brightnessText_, light.brightness);
    showNumber(speedText_, light.speed);
    showLightColours(light);
    // The same `direction` value checks one radio in each pair.
    for (auto* list : {&leftRightRadios_, &splitMergeRadios_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i]) {
                (*list)[i]->setCheck(static_cast<int32_t>(i) == light.direction);
            }
        }
    }
}

void MouseUi::onDpiChanged(int, const DpiDat* values, uint32_t length, uint32_t, uint32_t, uint32_t, int)
{
    if (length == 0) {
        return;
    }
    const DpiDat& dpi = values[0];
    // The value text, the bar and the DPI panel all follow the mouse's current level and stage
    // colour.
    showDpiValue(dpi.level);
    if (dpiLevelBar_) {
        dpiLevelBar_->setValue(dpi.level);
    }
    // The stage's colour belongs to the DPI panel; the mouse keeps no opacity, so it shows opaque.
    showPanelColour(dpiPanel_, makeColor(dpi.red, dpi.green, dpi.blue));
    // The mouse reports the current stage's settings: they are that stage's.
    const int* stage = controls_.dpiStage().tryAt(-1);
    if (connected_ && stage != nullptr) {
        showStageLevel(*stage, dpi.level);
    }
}

void MouseUi::showDpiValue(int32_t level)
{
    // A level with no DPI value leaves the text as it was.
    if (const std::optional<int> value = dpiValueOfLevel(level)) {
        showNumber(dpiValueText_, *value);
    }
}

void MouseUi::showStageLevel(int stage, std::optional<int> level)
{
    // Stages outside `stageLevels_` are ignored.
    if (stage < 0 || static_cast<size_t>(stage) >= stageLevels_.size()) {
        return;
    }
    const std::optional<int> dpi = level ? dpiValueOfLevel(*level) : std::nullopt;
    // A level is kept only when it maps to a DPI value. A level that maps to 800 labels stage
    // index 1 as "Stage 2 (800 DPI)"; no level brings back the plain translated "Stage 2".
    stageLevels_[static_cast<size_t>(stage)] = dpi ? level : std::nullopt;
    if (!dpiStageCombo_ || stage >= dpiStageCombo_->getCount()) {
        return;
    }
    const QString name = QStringLiteral("Stage %1").arg(stage + 1);
    const std::wstring text = (dpi ? translate("Stage %1 (%2 DPI)").arg(stage + 1).arg(*dpi)
                                   : (root_ != nullptr ? root_->translate(name) : name))
                                  .toStdWString();
    // An unchanged label is left alone, so repeated updates do not rebuild the list item.
    if (dpiStageCombo_->getItemText(stage) == text) {
        return;
    }
    // The list has no way to rename an item: it is replaced, keeping the choice.
    const int chosen = dpiStageCombo_->getCurSel();
    const intptr_t data = dpiStageCombo_->getItemData(stage);
    dpiStageCombo_->deleteItem(stage);
    dpiStageCombo_->insertItem(stage, text, data);
    dpiStageCombo_->setCurSel(chosen);
}

void MouseUi::onConnectionChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int)
{
    if (length == 0) {
        return;
    }
    // Any non-zero value counts as connected.
    connected_ = values[0] != 0;
    // Another mouse, or this one after a factory restore, may hold other levels.
    if (!connected_) {
        // On disconnect every stage label returns to its plain name and every stored level is
        // cleared.
        for (size_t stage = 0; stage < stageLevels_.size(); ++stage) {
            showStageLevel(static_cast<int>(stage), std::nullopt);
        }
    }
}

void MouseUi::onStatusChanged(int, const unsigned char* values, uint32_t length, uint32_t, uint32_t, uint32_t, int)
{
    // The bytes are kept by item id for `buttonTooltip`, even when there is no picture.
    shownStatus_.assign(values, values + length);
    if (!picture_) {
        return;
    }
    // Everything is cleared first, then each item the picture knows is selected when its status
    // byte is non-zero; ids the picture lacks are skipped.
    picture_->setItemSelected(CoordButtonImage::kAllItems, false);
    CoordButtonItem item;
    for (uint32_t i = 0; i < length; ++i) {
        if (picture_->findItem(static_cast<int32_t>(i), item)) {
            picture_->setItemSelected(static_cast<int32_t>(i), values[i] != 0);
        }
    }
}

int MouseUi::onCoordButton(int code, const CoordButtonItem& item, int phase, unsigned, int, int)
{
    // Only phase 1 opens the editor; every other phase returns 0 and does nothing.
    if (phase != 1) {
        return 0;
    }
    const std::map<int, std::wstring> buttonNames{{code, item.name}};
    ProfileStore& store = mouseProfileStore();
    ProfileGroup* profile = &workingProfile(store);
    // The editor starts from the button's current record, or with none if there is no record.
    pointEditorAtAssignment(*profile, findButtonRecord(*profile, code), funcKeys_, combKeys_);
    const int result = editor_(*profile, buttonNames, window_);
    std::optional<AssignmentRecord> assignment;
    if (result == IDOK) {
        // IDOK can still produce no assignment when `editorChoice` finds nothing to assign. In
        // that case the button's record is removed.
        if (const std::optional<ButtonChoice> choice = editorChoice(*profile, store, funcKeys_, combKeys_)) {
            assignment = buildButtonAssignment(code, item.name, *choice);
        }
    } else if (result == kDeleteResult) {
        // Delete restores the button's own function, but only for a code the picture knows;
        // otherwise the record is just removed.
        CoordButtonItem known;
        if (picture_ && picture_->findItem(code, known)) {
            assignment = buildButtonAssignment(code, item.name, OwnFunctionChoice{});
        }
    }
    const bool buttonChanged = result == IDOK || result == kDeleteResult;
    if (assignment) {
        controls_.assignButton(*profile, *assignment);
    } else if (buttonChanged) {
        removeButtonRecord(*profile, code);
    }
    // mousectl may have saved the file since it was read: the editor's
    // changes and this button's record go onto what the file holds now.
    const ProfileGroup edited = *profile;
    // The profile's index is taken from its place in `store.groups`, so `profile` must point into
    // that vector. The index is reused on the file's latest contents.
    const auto position = static_cast<std::size_t>(profile - store.groups.data());
    saveMouseProfile(store, [&edited, position, code, buttonChanged](ProfileStore& latest) {
        // The profile the editor worked on, at its place in the file.
        ProfileGroup& target = position < latest.groups.size() ? latest.groups[position] : *appendProfileGroup(latest);
        // The settings and macro library are copied whatever the result, because the dialog edits
        // the profile in place even when cancelled.
        target.param = edited.param;
        target.macroSel = edited.macroSel;
        target.macros = edited.macros;
        if (buttonChanged) {
            // The old record is dropped and the edited one, if any, is appended, so the file keeps
            // at most one record for this code.
            removeButtonRecord(target, code);
            if (const RecordGroup* record = findButtonRecord(edited, code)) {
                target.records.push_back(*record);
            }
        }
    });
    return 0;
}

void MouseUi::assignButton(const AssignmentRecord& assignment)
{
    ProfileStore& store = mouseProfileStore();
    // The change is sent against the in-memory working profile, then recorded again on the latest
    // file contents.
    controls_.assignButton(workingProfile(store), assignment);
    saveMouseProfile(store, [&assignment](ProfileStore& latest) {
        recordButtonAssignment(workingProfile(latest), assignment);
    });
}

void MouseUi::saveMouseProfile(ProfileStore& store, const std::function<void(ProfileStore&)>& change)
{
    std::string failure;
    // A successful save resets the flag, so the next failure is reported again.
    if (updateProfileStore(store, change, &failure)) {
        saveFailureTold_ = false;
        return;
    }
    // Repeated failures are reported only once until a save succeeds.
    if (saveFailureTold_) {
        return;
    }
    saveFailureTold_ = true;
    const QString text =
        translate("The mouse profile could not be saved (%1). The change stays in effect and is saved with the next one.")
            .arg(QString::fromStdString(failure));
    notice_(window_, text.toStdWString(), translate("Profile not saved").toStdWString());
}

void MouseUi::tellUnreadableProfile(ProfileStore& store)
{
    // An empty reason means the file was read, and nothing is shown.
    if (store.unreadableReason.empty()) {
        return;
    }
    const QString path = QString::fromStdString(profileFilePath(store, store.fileName).string());
    const QString text = translate("The mouse profile %1 could not be read (%2). The page starts without its "
                                   "assignments; the file is kept, renamed to end in \".unreadable\", when the "
                                   "profile is next saved.")
                             .arg(path, QString::fromStdString(store.unreadableReason));
    // The reason is cleared before the notice, so the warning appears once per store.
    store.unreadableReason.clear();
    notice_(window_, text.toStdWString(), translate("Profile not read").toStdWString());
}

QString MouseUi::translate(const char* text) const
{
    // Without a root, the source text is returned untranslated.
    return root_ != nullptr ? root_->translate(QString::fromUtf8(text)) : QString::fromUtf8(text);
}

std::wstring MouseUi::buttonTooltip(const CoordButtonItem& item) const
{
    const QString button = QString::fromStdWString(translatedDataName(item.name));
    // The profile keeps one record per button whatever the mode it was made
    // in; the mouse tells which buttons have an assignment in the current mode.
    const std::optional<bool> assigned =
        item.id >= 0 && static_cast<size_t>(item.id) < shownStatus_.size()
            ? std::optional<bool>(shownStatus_[static_cast<size_t>(item.id)] != 0)
            : std::nullopt;
    const ProfileGroup* profile = selectedProfileGroup(std::as_const(mouseProfileStore()));
    const RecordGroup* record = profile != nullptr ? findButtonRecord(*profile, item.id) : nullptr;
    // A status of false means "own function" even if a record exists. With no status known and no
    // record, the button also counts as its own function.
    if (assigned == false || (record == nullptr && !assigned)) {
        return translate("%1: its own function").arg(button).toStdWString();
    }
    // The mouse reports an assignment that the profile has no record of.
    if (record == nullptr) {
        return translate("%1: assigned on the mouse").arg(button).toStdWString();
    }
    // Macro assignments show the group name rather than the record's name.
    if (record->page == kPageMacro) {
        return translate("%1: macro \"%2\"").arg(button, QString::fromStdWString(record->group)).toStdWString();
    }
    return translate("%1: %2").arg(button, QString::fromStdWString(translatedDataName(record->name))).toStdWString();
}
