#pragma once

#include "config/ProfileStore.h"
#include "frontend/MouseFrontEnd.h"
#include "mouse/MouseReport.h"
#include "shape/Channels.h"
#include "toolkit/Color.h"
#include "ui/widgets/ICoordButtonListener.h"
#include "ui/widgets/SSImage.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ButtonTooltip;
class CoordButtonImage;
class EventArgs;
class SComboBox;
class SHostWnd;
class SSliderBar;
class SWindow;

// Controller of the mouse settings page ("LAYOUT:mouse"). It shows what the
// device logic reads from the mouse and turns the user's changes into writes
// on the shared channels; it never calls the device logic. The main window
// owns one, calls initPage once its widget tree exists and offers it every
// widget event first. Every callback of its values runs on the UI thread.
class MouseUi : public ICoordButtonListener {
public:
    // Shows the assignment editor modally on `profile` for the buttons in
    // `buttonNames` (by code); returns the editor's result.
    using AssignmentEditor =
        std::function<int(ProfileGroup& profile, const std::map<int, std::wstring>& buttonNames, SHostWnd* parent)>;
    // Asks the user to confirm; returns the id of the button pressed.
    using Confirmation = std::function<int(SHostWnd* parent, const std::wstring& text, const std::wstring& caption)>;

    static constexpr int kDeleteResult = 65576;  // the editor's "btnDelete": back to the button's own function

    MouseUi();
    ~MouseUi() override;
    MouseUi(const MouseUi&) = delete;
    MouseUi& operator=(const MouseUi&) = delete;

    // Called once, after the window's widget tree exists.
    void initPage(SWindow* root, SHostWnd* window);
    // True when the page took the event (it is then marked handled).
    bool onEvent(EventArgs* event);

    // A press (phase 0) or release (phase 1) on a button of the mouse picture;
    // the release opens the assignment editor. Always 0.
    int onCoordButton(int code, const CoordButtonItem& item, int phase, unsigned keyFlags, int x, int y) override;

    // What the picture's tooltip tells about a button: what it is assigned to
    // in the current mode.
    std::wstring buttonTooltip(const CoordButtonItem& item) const;

    // Tells the user that something failed (an error box by default).
    using Notice = std::function<void(SHostWnd* parent, const std::wstring& text, const std::wstring& caption)>;

    // Replace the modal editor, the confirmation box and the notice (tests drive them).
    // The notice also refuses a colour component that is not a number.
    void setAssignmentEditor(AssignmentEditor editor) { editor_ = std::move(editor); }
    void setConfirmation(Confirmation confirmation) { confirmation_ = std::move(confirmation); }
    void setNotice(Notice notice) { notice_ = std::move(notice); }

    FactoryRestoreShape& factoryRestoreRequest() { return controls_.factoryRestore(); }

    // Gives a button `assignment` as the editor would and saves the profile.
    void assignButton(const AssignmentRecord& assignment);
    // After a factory restore: the profile's assignments and macros go too,
    // and the reset profile is saved, so a restart shows what the mouse holds.
    void resetProfile();

private:
    // Applies `change` to what the mouse profile file holds now and saves it,
    // under the file's lock; the first failure after a good save is told with its reason.
    void saveMouseProfile(ProfileStore& store, const std::function<void(ProfileStore&)>& change);
    // Tells, once per process, that the profile file could not be read at start-up.
    void tellUnreadableProfile(ProfileStore& store);
    QString translate(const char* text) const;

    // Callbacks of the shared values.
    void onModeChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int);
    void onEffectIndexChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int param);
    void onDpiStageChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int);
    void onLightChanged(int, const LightDat* values, uint32_t length, uint32_t, uint32_t, uint32_t, int);
    void onDpiChanged(int, const DpiDat* values, uint32_t length, uint32_t, uint32_t, uint32_t, int);
    void onStatusChanged(int, const unsigned char* values, uint32_t length, uint32_t, uint32_t, uint32_t, int);
    void onConnectionChanged(int, const int* values, uint32_t length, uint32_t, uint32_t, uint32_t, int);

    bool onComboChanged(EventArgs* event);
    bool onCommand(EventArgs* event);
    bool onSlider(EventArgs* event);

    // One colour panel: pad, preview and the three component edits.
    struct ColourPanel {
        QPointer<SSImage> pad;
        QPointer<SWindow> preview;
        std::array<QPointer<SWindow>, 3> components;
        std::unique_ptr<SSImage::FuncProxy<MouseUi>> proxy;
    };

    // Colour pads, preset buttons and typed components.
    void onLightPadColour(unsigned keyFlags, int x, int y, std::uint32_t* colour);
    void onDpiPadColour(unsigned keyFlags, int x, int y, std::uint32_t* colour);
    void applyLightColour(SColorRef colour, size_t area);
    void applyDpiColour(SColorRef colour);
    // Commits what the user typed into component `component` (0 red, 1 green,
    // 2 blue) of a panel: a number is sent, anything else refused with a notice.
    void onComponentTyped(ColourPanel& panel, size_t component);
    void watchTypedComponents(ColourPanel& panel);

    // What the page shows of the mouse's values.
    void showPanelColour(ColourPanel& panel, SColorRef colour);
    void showLightColours(const LightDat& light);
    void showStageLevel(int stage, std::optional<int> level);

    void restoreFactorySettings();
    void showEffectGroups(int effectIndex);
    void showDpiValue(int32_t level);

    template <class T>
    T* find(const wchar_t* name) const;

    // The page's changes go through its front end, whose values it also shows.
    MouseFrontEnd controls_;
    StatusBytesShape status_;
    ConnectionStateShape connection_;
    FuncKeyListShape funcKeys_;
    CombKeyListShape combKeys_;

    SWindow* root_ = nullptr;
    SHostWnd* window_ = nullptr;
    AssignmentEditor editor_;
    Confirmation confirmation_;
    Notice notice_;
    bool saveFailureTold_ = false;  // a failed save is told once, until a save works again

    QPointer<CoordButtonImage> picture_;
    QPointer<SComboBox> modeCombo_;
    QPointer<SComboBox> effectCombo_;
    QPointer<SComboBox> dpiStageCombo_;
    QPointer<SSliderBar> speedBar_;
    QPointer<SSliderBar> brightnessBar_;
    QPointer<SSliderBar> dpiLevelBar_;
    QPointer<SWindow> dpiValueText_;
    QPointer<SWindow> speedText_;
    QPointer<SWindow> brightnessText_;
    std::array<QPointer<SWindow>, LightDat::kAreaCount> zoneSwatches_;  // "Four zones"
    // The level of each DPI stage as the mouse last told it: it reports only
    // the current stage's, so a stage not yet chosen since connecting is unknown.
    std::array<std::optional<int>, kDpiStageCount> stageLevels_;
    bool connected_ = false;  // the stage values shown are a mouse's only while one is connected
    // The status bytes last shown on the picture: a button whose byte is 0
    // has its own function in the current mode.
    std::vector<unsigned char> shownStatus_;
    std::vector<QPointer<SWindow>> colourRadios_;
    std::vector<QPointer<SWindow>> leftRightRadios_;
    std::vector<QPointer<SWindow>> splitMergeRadios_;
    std::vector<QPointer<SWindow>> effectGroups_;

    ColourPanel lightPanel_;
    ColourPanel dpiPanel_;
    std::unique_ptr<ButtonTooltip> tooltip_;
    // Owns the connections to the component edits, so none outlives the page.
    QObject editWatch_;
};
