/*
 * Lets the user edit a profile's macro groups and macro settings, and record key presses into the
 * selected group or capture one key for the single-key page. The constructor points the group
 * adapter at profile_.macros, so adding, renaming and deleting groups changes the profile
 * directly. On WM_INITDIALOG, initDialog finds the widgets, attaches both adapters, loads the
 * values from profile_.param, subscribes the change handlers and registers the keyboard handler.
 * Button commands reach onEvent by sender name, and edits, combos and tabs write to profile_.param
 * through their own handlers. Key events from the hook go through keyboardHandler to onKey, which
 * uses capturedKey_ and lastEventTime_ between calls, and the destructor undoes the registrations
 * and detaches the adapters.
 */
#include "ui/MacroRecordDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <exception>
#include <optional>

#include "frontend/MacroFileReader.h"
#include "mouse/MacroEncoding.h"
#include "shape/ShapeHook.h"
#include "toolkit/SApplication.h"
#include "toolkit/SCheckBox.h"
#include "toolkit/SComboBox.h"
#include "toolkit/SListView.h"
#include "toolkit/SMcListView.h"
#include "toolkit/SMessageBox.h"
#include "toolkit/STabCtrl.h"
#include "toolkit/SText.h"
#include "ui/DataNames.h"
#include "ui/MacroFile.h"
#include "ui/widgets/SRenameEdit.h"

namespace {

// Widget ids of the named-ID table.
constexpr int kIdTab = 65545;
constexpr int kIdRepeatEdit = 65565;
constexpr int kIdDelayEdit = 65566;
constexpr int kIdDelayRecorded = 65567;
constexpr int kIdDelayFixed = 65568;
constexpr int kIdDelayNone = 65569;
constexpr int kIdRecordCheck = 65570;
constexpr int kIdSingleRecordCheck = 65571;
constexpr int kIdSingleKeyText = 65572;
constexpr int kIdMediaKeys = 65573;
constexpr int kIdFunctionKeys = 65574;
// initDialog collects the buttons in this order and checks the one at index param.dlmode, so the
// order must follow the delay mode values.
constexpr int kDelayModeIds[] = {kIdDelayRecorded, kIdDelayFixed, kIdDelayNone};

// Widgets found by name.
constexpr wchar_t kGroupList[] = L"macro_group";
constexpr wchar_t kKeyList[] = L"key_info";
constexpr wchar_t kCloseButton[] = L"btn_close";
constexpr wchar_t kRecordingKeys[] = L"text_recording_keys";
constexpr wchar_t kRecordingLine[] = L"text_record_state";
constexpr wchar_t kRecordingMark[] = L"img_recording";
constexpr wchar_t kInputProblem[] = L"text_input_problem";

// The number of delay modes; initDialog resets a stored dlmode at or above it to recorded.
constexpr int kModeCount = 3;

// Steady time in milliseconds, cut to 32 bits. It wraps, but recordStep takes differences in
// unsigned arithmetic, so a pause across the wrap still comes out right: a last time of 4294967290
// and a now of 10 give 16.
uint32_t steadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keys come in ascending code order, the order of std::map. Empty names are skipped and the rest
// are joined by bare commas, so {3:"A", 5:"", 7:"B"} gives "A,B" after translation.
std::wstring joinedKeyNames(const std::map<int, std::wstring>& keyNames)
{
    std::wstring text;
    for (const auto& [code, name] : keyNames) {
        if (name.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += L',';
        }
        text += translatedDataName(name);
    }
    return text;
}

// A whole decimal number within [low, high] (white space around it aside); none otherwise.
std::optional<int32_t> numberInRange(const std::wstring& text, int32_t low, int32_t high)
{
    std::size_t first = 0;
    std::size_t end = text.size();
    // Both ends are trimmed of white space, so "  42 " is read as "42".
    while (first < end && std::iswspace(text[first])) {
        ++first;
    }
    while (end > first && std::iswspace(text[end - 1])) {
        --end;
    }
    // Nine digits at most keeps the value below 1,000,000,000, inside int32_t, so the loop needs
    // no overflow check.
    if (first == end || end - first > 9) {
        return std::nullopt;
    }
    int32_t value = 0;
    for (std::size_t i = first; i < end; ++i) {
        // Any sign, point or inner space refuses the whole text, so "-5" and "4 2" give none,
        // while "0007" gives 7.
        if (text[i] < L'0' || text[i] > L'9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - L'0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// The file name with ".xml" added when it has another ending or none.
std::filesystem::path withXmlSuffix(std::filesystem::path path)
{
    const QString name = QString::fromStdString(path.filename().string());
    // Only the last part of the path is looked at, and ".XML" counts in any case. "macros.txt"
    // becomes "macros.txt.xml", and a path with an empty file name is left as it is.
    if (!name.isEmpty() && !name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        path += ".xml";
    }
    return path;
}

// True only for a rich-edit notification whose code is EN_CHANGE; any other event gives false.
bool isEditChange(EventArgs* event)
{
    auto* notify = event->as<EventRichEditNotify>();
    return notify && notify->iNotify == EN_CHANGE;
}

}  // namespace

// clock_ defaults to steady time and can be swapped for other timing. keyNames_ are the keys the
// macro is assigned to; when there are none, OK skips the group check and keeps macroSel.
MacroRecordDlg::MacroRecordDlg(ProfileGroup& profile, const std::map<int, std::wstring>& keyNames)
    : SHostDialog(kLayoutName), profile_(profile), keyNames_(keyNames), clock_(&steadyMilliseconds)
{
    groupAdapter_.setMacros(&profile_.macros);
    // The key adapter reports a refused delay by its zero-based index; the message counts from
    // one, so index 0 reads as step 1.
    keyAdapter_.setDelayRefused([this](int index) {
        showInputProblem(translated(QStringLiteral("The delay of step %1 must be a number of milliseconds from 0 to %2."))
                             .arg(index + 1)
                             .arg(kMacroDelayLimit));
    });
}

MacroRecordDlg::~MacroRecordDlg()
{
    // The keyboard handler is removed only if initDialog registered it; the hook is unregistered
    // every time.
    if (handlerRegistered_) {
        unregisterKeyboardHandler(&MacroRecordDlg::keyboardHandler, this);
    }
    unregisterHook(this);
    // The lists go with the window; they must not keep the adapters.
    if (keyList_) {
        keyList_->setAdapter(nullptr);
    }
    if (groupList_) {
        groupList_->setAdapter(nullptr);
    }
}

// Only WM_INITDIALOG is handled here; every other message returns false and is left to the caller.
bool MacroRecordDlg::handleMessage(unsigned msg, uintptr_t, intptr_t, intptr_t& result)
{
    if (msg == WM_INITDIALOG) {
        initDialog();
        result = 1;
        return true;
    }
    return false;
}

void MacroRecordDlg::initDialog()
{
    registerHook(this, this);

    keyList_ = findChildByName<SMcListView>(kKeyList);
    if (keyList_) {
        keyList_->setAdapter(&keyAdapter_);
    }
    setDefaultButton(findChildByName(L"btnOK"));
    groupList_ = findChildByName<SListView>(kGroupList);
    groupAdapter_.setListener(this);
    if (groupList_) {
        groupList_->setAdapter(&groupAdapter_);
    }

    const int groupCount = static_cast<int>(profile_.macros.size());
    // A stored selection is restored only when it is in range; otherwise the steps list stays
    // unattached until a group is clicked or added.
    if (profile_.macroSel >= 0 && profile_.macroSel < groupCount) {
        if (groupList_) {
            groupList_->setSel(profile_.macroSel);
        }
        keyAdapter_.attach(&profile_.macros, profile_.macroSel);
    }

    // -1 means no key has been recorded in this dialog yet; recordStep then leaves the delay of
    // the existing last step alone.
    lastEventTime_ = -1;

    if (SWindow* recordingKeys = findChildByName(kRecordingKeys, SText::kClassTag)) {
        recordingKeys->setWindowText(joinedKeyNames(keyNames_));
    }

    ProfileParam& param = profile_.param;
    // Only a mode at or above the count is reset here.
    if (param.dlmode >= kModeCount) {
        param.dlmode = kDelayRecorded;
    }
    // All found buttons are unchecked first, so that exactly the stored mode's button ends up
    // checked.
    delayModeButtons_.clear();
    for (int id : kDelayModeIds) {
        if (SWindow* button = findChildById(id)) {
            button->setCheck(false);
            delayModeButtons_.push_back(button);
        }
    }
    if (param.dlmode >= 0 && param.dlmode < static_cast<int>(delayModeButtons_.size())) {
        delayModeButtons_[param.dlmode]->setCheck(true);
    }

    tab_ = static_cast<STabCtrl*>(findChildById(kIdTab, L"tabctrl2"));
    repeatEdit_ = findChildById(kIdRepeatEdit, L"edit");
    delayEdit_ = findChildById(kIdDelayEdit, L"edit");
    recordCheck_ = static_cast<SCheckBox*>(findChildById(kIdRecordCheck, L"checkex"));
    singleRecordCheck_ = static_cast<SCheckBox*>(findChildById(kIdSingleRecordCheck, L"checkex"));
    singleKeyText_ = findChildById(kIdSingleKeyText, SText::kClassTag);
    mediaKeys_ = findChildById<SComboBox>(kIdMediaKeys);
    functionKeys_ = findChildById<SComboBox>(kIdFunctionKeys);
    recordingLine_ = findChildByName(kRecordingLine);
    recordingMark_ = findChildByName(kRecordingMark);
    inputProblem_ = findChildByName(kInputProblem);

    showSingleKey();

    for (SComboBox* combo : {mediaKeys_, functionKeys_}) {
        if (combo) {
            combo->subscribeEvent(EventCBSelChange::kEventId, this, &MacroRecordDlg::onComboChanged);
        }
    }
    // The combos are filled before their selection is set from param.function and param.media
    // further down, so those indices have items to point at.
    fillComboBoxes();

    if (recordCheck_) {
        recordCheck_->subscribeEvent(EventCmd::kEventId, this, &MacroRecordDlg::onRecordClicked);
    }
    for (SWindow* edit : {repeatEdit_, delayEdit_}) {
        if (edit) {
            edit->subscribeEvent(EventRichEditNotify::kEventId, this, &MacroRecordDlg::onEditChanged);
        }
    }
    if (tab_) {
        tab_->subscribeEvent(EventTabSelChanged::kEventId, this, &MacroRecordDlg::onPageChanged);
        tab_->setCurSel(param.page);
    }

    // The change handler is already subscribed, so it may see these texts. Writing "0" in the none
    // mode does not overwrite param.delay, because onEditChanged stores the delay only in fixed
    // mode.
    if (delayEdit_) {
        delayEdit_->setWindowText(std::to_wstring(param.delay));
    }
    if (repeatEdit_) {
        repeatEdit_->setWindowText(std::to_wstring(param.repeat));
    }
    if (delayEdit_) {
        if (param.dlmode == kDelayNone) {
            delayEdit_->setWindowText(L"0");
        }
        if (param.dlmode == kDelayRecorded || param.dlmode == kDelayNone) {
            delayEdit_->enableWindow(false);
        }
    }

    if (recordCheck_) {
        // Recording always starts off when the dialog opens; only the record check turns it on.
        recordCheck_->setCheck(false);
    }
    if (functionKeys_) {
        functionKeys_->setCurSel(param.function);
    }
    if (mediaKeys_) {
        mediaKeys_->setCurSel(param.media);
    }

    // The guard keeps a second WM_INITDIALOG from registering the same handler twice.
    if (handlerRegistered_) {
        unregisterKeyboardHandler(&MacroRecordDlg::keyboardHandler, this);
    }
    registerKeyboardHandler(this, &MacroRecordDlg::keyboardHandler);
    handlerRegistered_ = true;
    // The page shown decides the hook and the single-key capture, whether
    // or not selecting it changed the tab.
    enterPage(param.page);
    // A stored value that the edits show as out of range is reported straight away, before any
    // edit.
    showInputProblem(settingProblem());
}

QString MacroRecordDlg::translated(const QString& source) const
{
    // When there is no application instance, the text is returned untranslated.
    const SApplication* app = SApplication::instance();
    return app ? app->translate(source, translationContext()) : source;
}

void MacroRecordDlg::showSingleKey()
{
    if (!singleKeyText_) {
        return;
    }
    const int code = profile_.param.skcode;
    // Code 0 means no key is assigned; a code with no known name also shows as empty.
    const wchar_t* name = code != 0 ? lookupKeyName(code) : nullptr;
    singleKeyText_->setWindowText(name ? name : L"");
}

void MacroRecordDlg::fillComboBoxes()
{
    if (mediaKeys_) {
        // Each combo is emptied before it is filled, so calling this again does not add
        // duplicates; item i is entry i of its table, which is the index param.media and
        // param.function store.
        mediaKeys_->resetContent();
        for (uint32_t i = 0; i < funcKeys_.length(); ++i) {
            mediaKeys_->addItem(translatedDataName(funcKeys_.at(static_cast<int32_t>(i)).name));
        }
    }
    if (functionKeys_) {
        functionKeys_->resetContent();
        for (uint32_t i = 0; i < combKeys_.length(); ++i) {
            functionKeys_->addItem(translatedDataName(combKeys_.at(static_cast<int32_t>(i)).name));
        }
    }
}

void MacroRecordDlg::onEvent(EventArgs* event)
{
    // Only command events are dispatched. They are matched by sender name, and the delay radio
    // buttons by id, last.
    if (event->id != EventCmd::kEventId) {
        return;
    }
    const std::wstring& from = event->nameFrom;
    const int id = event->idFrom;
    const auto take = [event] { event->handled = true; };

    if (from == kCloseButton) {
        take();
        sendMessage(WM_CLOSE);
    } else if (from == L"btnOK") {
        take();
        // The repeat and delay values are checked only on the macro page; other pages do not use
        // them.
        const int page = profile_.param.page;
        QString problem = page == kPageMacro ? settingProblem() : QString();
        if (problem.isEmpty() && page == kPageMacro && !keyNames_.empty() && groupList_ && groupList_->getSel() < 0) {
            // Without a group the button would lose its assignment in the
            // profile while the mouse keeps it.
            problem = translated(QStringLiteral("Choose or add a macro group for the button first."));
        }
        if (!problem.isEmpty()) {
            // The macro would go to the mouse with a setting it cannot take.
            showInputProblem(problem);
            SMessageBox(this, problem.toStdWString(), translated(QStringLiteral("Macro editor")).toStdWString(),
                        MB_OK | MB_ICONWARNING);
            return;
        }
        // The group selection is saved only for pages from kPageMacro to kPageFunctionKey, and
        // only when the macro has keys assigned.
        if (!keyNames_.empty() && page >= kPageMacro && page <= kPageFunctionKey && groupList_) {
            profile_.macroSel = groupList_->getSel();
        }
        endDialog(IDOK);
    } else if (from == L"btnDelete") {
        take();
        endDialog(kDeleteResult);
    } else if (from == L"btnCancel") {
        take();
        endDialog(IDCANCEL);
    } else if (from == L"groupAdd") {
        take();
        addGroup();
    } else if (from == L"groupDel") {
        take();
        deleteGroup();
    } else if (from == L"item_up") {
        take();
        moveStep(true);
    } else if (from == L"item_down") {
        take();
        moveStep(false);
    } else if (from == L"item_delete") {
        take();
        deleteStep();
    } else if (from == L"item_clear") {
        take();
        clearSteps();
    } else if (from == L"chk_macro_record") {
        take();
        if (recordCheck_ && recordCheck_->isChecked()) {
            switchKeyboardHookOn();
        } else {
            switchKeyboardHookOff();
        }
        updateRecordingLine();
    } else if (from == L"chk_single_record") {
        take();
        // Clearing capturedKey_ keeps the release of a key taken earlier from ending the capture
        // that this click turns on or off.
        capturedKey_ = 0;
        switchHookForPage();
    } else if (from == L"groupExport") {
        take();
        exportGroups();
    } else if (from == L"groupImport") {
        take();
        importGroups();
    } else if (id == kIdDelayRecorded || id == kIdDelayFixed || id == kIdDelayNone) {
        take();
        selectDelayMode(id);
    }
}

// Stores the chosen mode and makes the delay edit fit it: editable only in fixed mode, fixed mode
// puts back the stored delay that the none mode replaced with "0", and the problem line is checked
// again.
void MacroRecordDlg::selectDelayMode(int senderId)
{
    ProfileParam& param = profile_.param;
    if (senderId == kIdDelayRecorded) {
        param.dlmode = kDelayRecorded;
        if (delayEdit_) {
            delayEdit_->enableWindow(false);
        }
    } else if (senderId == kIdDelayFixed) {
        param.dlmode = kDelayFixed;
        if (delayEdit_) {
            delayEdit_->enableWindow(true);
            delayEdit_->setWindowText(std::to_wstring(param.delay));
        }
    } else if (senderId == kIdDelayNone) {
        param.dlmode = kDelayNone;
        if (delayEdit_) {
            delayEdit_->setWindowText(L"0");
            delayEdit_->enableWindow(false);
        }
    }
    showInputProblem(settingProblem());
}

bool MacroRecordDlg::onComboChanged(EventArgs* event)
{
    auto* change = event->as<EventCBSelChange>();
    if (!change) {
        return false;
    }
    // The selected index is stored as it is; -1, when nothing is selected, is stored too.
    if (event->sender == mediaKeys_) {
        profile_.param.media = change->nCurSel;
    } else if (event->sender == functionKeys_) {
        profile_.param.function = change->nCurSel;
    }
    return false;
}

// Recording needs a selected group: without one the check is turned straight off again. With one,
// the label names the action the next click will take.
bool MacroRecordDlg::onRecordClicked(EventArgs*)
{
    if (!recordCheck_) {
        return false;
    }
    if (!groupList_ || groupList_->getSel() < 0) {
        recordCheck_->setCheck(false);
    } else {
        recordCheck_->setWindowText(
            translated(recordCheck_->isChecked() ? QStringLiteral("Stop record") : QStringLiteral("Start record"))
                .toStdWString());
    }
    return false;
}

bool MacroRecordDlg::onEditChanged(EventArgs* event)
{
    if (!isEditChange(event)) {
        return false;
    }
    // A value out of range is not taken: the profile keeps the last good
    // one, the dialog says what is wrong and OK refuses until it is mended.
    const std::wstring text = event->sender ? event->sender->windowText() : std::wstring();
    if (event->sender == repeatEdit_) {
        if (const auto repeat = numberInRange(text, kMacroRepeatMin, kMacroRepeatMax)) {
            profile_.param.repeat = *repeat;
        }
    } else if (event->sender == delayEdit_ && profile_.param.dlmode == kDelayFixed) {
        if (const auto delay = numberInRange(text, 0, kMacroDelayLimit)) {
            profile_.param.delay = *delay;
        }
    }
    showInputProblem(settingProblem());
    return false;
}

// Reads the edit texts, not the profile, because the profile keeps the last good value while the
// edit may hold a bad one. The repeat count is checked before the delay, the delay only in fixed
// mode, and an empty result means every value is usable.
QString MacroRecordDlg::settingProblem() const
{
    if (repeatEdit_ && !numberInRange(repeatEdit_->windowText(), kMacroRepeatMin, kMacroRepeatMax)) {
        return translated(QStringLiteral("Repeat times must be a number from %1 to %2."))
            .arg(kMacroRepeatMin)
            .arg(kMacroRepeatMax);
    }
    if (delayEdit_ && profile_.param.dlmode == kDelayFixed &&
        !numberInRange(delayEdit_->windowText(), 0, kMacroDelayLimit)) {
        return translated(QStringLiteral("The fixed delay must be a number of milliseconds from 0 to %1."))
            .arg(kMacroDelayLimit);
    }
    return {};
}

void MacroRecordDlg::showInputProblem(const QString& text)
{
    if (inputProblem_) {
        inputProblem_->setWindowText(text.toStdWString());
    }
}

bool MacroRecordDlg::confirm(const QString& text, const QString& caption)
{
    // A confirmation function, when set, replaces the message box, for example to answer without a
    // window.
    if (confirmation_) {
        return confirmation_(text.toStdWString(), caption.toStdWString());
    }
    // Nothing is lost by Enter alone: Cancel is the default.
    return SMessageBox(this, text.toStdWString(), caption.toStdWString(),
                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}

bool MacroRecordDlg::onPageChanged(EventArgs* event)
{
    auto* change = event->as<EventTabSelChanged>();
    if (!change) {
        return false;
    }
    enterPage(change->newSel);
    return false;
}

// Entering a page stores it, forgets any captured key, ticks the single-record check only on the
// single-key page, and then switches the hook to fit.
void MacroRecordDlg::enterPage(int page)
{
    profile_.param.page = page;
    // The single-key page captures as soon as it shows; its switch turns
    // the capture off and on again.
    capturedKey_ = 0;
    if (singleRecordCheck_) {
        singleRecordCheck_->setCheck(page == kPageSingleKey);
    }
    switchHookForPage();
}

bool MacroRecordDlg::isCapturingSingleKey() const
{
    // Capturing needs the single-key page and either a ticked check or no check widget at all.
    return profile_.param.page == kPageSingleKey && (!singleRecordCheck_ || singleRecordCheck_->isChecked());
}

void MacroRecordDlg::endSingleKeyCapture()
{
    // Does nothing unless a key was actually taken, so a release that arrives after a reset cannot
    // untick the check.
    if (capturedKey_ == 0 || !singleRecordCheck_) {
        return;
    }
    capturedKey_ = 0;
    singleRecordCheck_->setCheck(false);
    switchHookForPage();
}

void MacroRecordDlg::switchHookForPage()
{
    const int page = profile_.param.page;
    const bool recordChecked = recordCheck_ && recordCheck_->isChecked();
    // Unlike isRecording, this hooks the keyboard with the record check ticked even when no group
    // is selected; onKey then takes the keys, but recordStep adds nothing without steps attached.
    if (isCapturingSingleKey() || (page == kPageMacro && recordChecked)) {
        switchKeyboardHookOn();
    } else {
        switchKeyboardHookOff();
    }
    updateRecordingLine();
}

bool MacroRecordDlg::isRecording() const
{
    // Recording needs all four: a ticked check, a selected group, the macro page and a record
    // check widget.
    return recordCheck_ && recordCheck_->isChecked() && groupList_ && groupList_->getSel() >= 0 &&
           profile_.param.page == kPageMacro;
}

void MacroRecordDlg::updateRecordingLine()
{
    const bool capturing = isRecording() || isCapturingSingleKey();
    if (recordingMark_) {
        // The mark is shown only while keys are being captured and the hook reaches at least this
        // program's windows.
        recordingMark_->setWindowVisible(capturing && keyboardHookReach() != KeyboardHookReach::Off);
    }
    if (!recordingLine_) {
        return;
    }
    QString text;
    if (capturing) {
        switch (keyboardHookReach()) {
        case KeyboardHookReach::Desktop:
            text = isRecording() ? translated(QStringLiteral("Recording: keys typed anywhere are captured"))
                                 : translated(QStringLiteral("Press the key to assign"));
            break;
        case KeyboardHookReach::OwnWindows:
            text = keyboardHookRefused()
                       ? translated(QStringLiteral(
                             "Keys cannot be captured now: another program holds the keyboard. Only keys typed into this window are recorded"))
                       : translated(QStringLiteral("Only keys typed into this window are recorded"));
            break;
        case KeyboardHookReach::Off:
            text = translated(QStringLiteral("Keys cannot be captured now"));
            break;
        }
    }
    // When nothing is being captured the text is empty, which clears the line.
    recordingLine_->setWindowText(text.toStdWString());
}

void MacroRecordDlg::onMacroGroupClicked(int index, const std::wstring&)
{
    // The steps list follows the clicked row, but macroSel is taken from the list's selection
    // rather than from the index passed in.
    keyAdapter_.attach(&profile_.macros, index);
    if (groupList_) {
        profile_.macroSel = groupList_->getSel();
    }
    updateRecordingLine();
}

void MacroRecordDlg::addGroup()
{
    const auto& macros = profile_.macros;
    int n = static_cast<int>(macros.size());
    std::wstring name;
    // Numbering starts at the group count and skips names already taken. With groups "Group 0" and
    // "Group 2", n starts at 2, finds "Group 2" taken, and gives "Group 3".
    for (;; ++n) {
        name = translated(QStringLiteral("Group %1")).arg(n).toStdWString();
        const bool taken =
            std::any_of(macros.begin(), macros.end(), [&](const MacroGroup& g) { return g.name == name; });
        if (!taken) {
            break;
        }
    }
    groupAdapter_.addGroup(name);
    // When no group was selected, the new first group becomes the selection, so recording can
    // begin without a click.
    if (profile_.macroSel < 0 && !profile_.macros.empty()) {
        profile_.macroSel = 0;
        if (groupList_) {
            groupList_->setSel(0);
        }
        keyAdapter_.attach(&profile_.macros, 0);
    }
}

void MacroRecordDlg::deleteGroup()
{
    if (!groupList_) {
        return;
    }
    const int selected = groupList_->getSel();
    if (selected >= 0 && selected < static_cast<int>(profile_.macros.size())) {
        const MacroGroup& group = profile_.macros[static_cast<std::size_t>(selected)];
        const QString name = QString::fromStdWString(group.name);
        // The question gives the number of steps that will be lost, when there are any.
        const QString text =
            group.items.empty()
                ? translated(QStringLiteral("Delete the group \"%1\"? This cannot be undone.")).arg(name)
                : translated(QStringLiteral("Delete the group \"%1\" and its %2 steps? This cannot be undone."))
                      .arg(name)
                      .arg(static_cast<qulonglong>(group.items.size()));
        if (!confirm(text, translated(QStringLiteral("Delete group")))) {
            return;
        }
        groupAdapter_.deleteGroup(selected);
    }
    // After the erase the list decides what stays selected; the profile and the steps list follow
    // it, and with nothing selected the steps list is detached. This also runs when nothing was
    // selected or the user declined.
    profile_.macroSel = groupList_->getSel();
    if (profile_.macroSel < 0) {
        keyAdapter_.detach();
    } else {
        keyAdapter_.attach(&profile_.macros, profile_.macroSel);
    }
    updateRecordingLine();
}

// Step edits go through the list widgets, so afterwards macroSel is brought back in line with the
// list.
void MacroRecordDlg::takeGroupSelection()
{
    if (groupList_) {
        profile_.macroSel = groupList_->getSel();
    }
}

void MacroRecordDlg::moveStep(bool up)
{
    if (keyList_) {
        const int row = keyList_->getSel();
        // The selection follows the step only when the adapter actually moved it; at the top or
        // bottom nothing changes.
        if (up ? keyAdapter_.moveStepUp(row) : keyAdapter_.moveStepDown(row)) {
            keyList_->setSel(up ? row - 1 : row + 1);
        }
    }
    takeGroupSelection();
}

bool MacroRecordDlg::renameSelectedGroup()
{
    SListRow* row = groupList_ ? groupList_->rowAt(groupList_->getSel()) : nullptr;
    auto* name = row ? row->findChildByName<SRenameEdit>(MacroGroupAdapter::kGroupNameWidget) : nullptr;
    if (!name) {
        return false;
    }
    name->beginRename();
    // Returns whether a rename really started, not merely whether it was asked for.
    return name->isRenaming();
}

void MacroRecordDlg::keyPressEvent(QKeyEvent* event)
{
    const QWidget* focused = QApplication::focusWidget();
    // F2 in the group list renames the selected group.
    if (event->key() == Qt::Key_F2 && groupList_ != nullptr && focused != nullptr &&
        (focused == groupList_ || groupList_->isAncestorOf(focused))) {
        event->accept();
        renameSelectedGroup();
        return;
    }
    // Delete in the steps list deletes the selected step, as its button does.
    if (event->key() == Qt::Key_Delete && keyList_ != nullptr && focused != nullptr &&
        (focused == keyList_ || keyList_->isAncestorOf(focused))) {
        event->accept();
        deleteStep();
        // Focus goes back to the row now selected, so pressing Delete again deletes the next step.
        if (SListRow* row = keyList_->rowAt(keyList_->getSel())) {
            row->takeKeyboardFocus();
        }
        return;
    }
    SHostDialog::keyPressEvent(event);
}

void MacroRecordDlg::deleteStep()
{
    if (keyList_) {
        keyAdapter_.deleteStep(keyList_->getSel());
    }
    takeGroupSelection();
}

void MacroRecordDlg::clearSteps()
{
    const int count = keyAdapter_.getCount();
    if (count > 0) {
        // A nonzero count means the adapter is attached, so position() indexes an existing group.
        const MacroGroup& group = profile_.macros[static_cast<std::size_t>(keyAdapter_.position())];
        const QString text = translated(QStringLiteral("Delete all %1 steps of \"%2\"? This cannot be undone."))
                                 .arg(count)
                                 .arg(QString::fromStdWString(group.name));
        if (!confirm(text, translated(QStringLiteral("Clear steps")))) {
            return;
        }
    }
    // Also runs with no steps, where nothing is asked.
    keyAdapter_.deleteAllSteps();
    takeGroupSelection();
}

// Builds the path offered for export and as the folder for import: the selected group's trimmed
// name, or a translated "macros", inside the documents or home folder, with ".xml" added.
std::filesystem::path MacroRecordDlg::suggestedExportPath() const
{
    const int selected = groupList_ ? groupList_->getSel() : -1;
    QString name = selected >= 0 && selected < static_cast<int>(profile_.macros.size())
                       ? QString::fromStdWString(profile_.macros[static_cast<std::size_t>(selected)].name).trimmed()
                       : QString();
    // A name is one file name: no folders, nothing hidden.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    if (name.isEmpty()) {
        name = translated(QStringLiteral("macros"));
    }
    // The documents folder may be named but not made yet: the home folder then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    return withXmlSuffix(std::filesystem::path(QFile::encodeName(folder).toStdString()) /
                         QFile::encodeName(name).toStdString());
}

// A chooser function, when set, replaces the file dialog. An empty path means nothing was chosen.
std::filesystem::path MacroRecordDlg::chooseFile(bool save, const std::filesystem::path& suggested)
{
    if (fileChooser_) {
        return fileChooser_(save, suggested);
    }
    QFileDialog chooser(this, translated(save ? QStringLiteral("Export groups") : QStringLiteral("Import groups")),
                        QString(), translated(QStringLiteral("Macro files (*.xml)")));
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The chooser adds the ending before it asks about replacing a file.
    chooser.setDefaultSuffix(QStringLiteral("xml"));
    const QString start = QFile::decodeName(suggested.string().c_str());
    if (save) {
        chooser.selectFile(start);
    } else {
        // For opening, only the folder of the suggested path is used, so no file name is filled in
        // beforehand.
        chooser.setDirectory(QFileInfo(start).absolutePath());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return {};
    }
    return std::filesystem::path(QFile::encodeName(chooser.selectedFiles().front()).toStdString());
}

void MacroRecordDlg::exportGroups()
{
    const std::filesystem::path chosen = chooseFile(true, suggestedExportPath());
    if (chosen.empty()) {
        return;
    }
    // The ending is added again because a chooser function set in place of the dialog may return
    // the name without it.
    const std::filesystem::path path = withXmlSuffix(chosen);
    // The selected group, or the whole library when none is selected.
    std::vector<MacroGroup> groups;
    const int selected = groupList_ ? groupList_->getSel() : -1;
    if (selected >= 0 && selected < static_cast<int>(profile_.macros.size())) {
        // The groups are copied, so writing the file cannot change the profile.
        groups.push_back(profile_.macros[selected]);
    } else {
        groups = profile_.macros;
    }
    std::string failure;
    if (!writeMacroFile(path, groups, &failure)) {
        SMessageBox(this,
                    translated(QStringLiteral("The macro file could not be written (%1)."))
                        .arg(QString::fromStdString(failure))
                        .toStdWString(),
                    translated(QStringLiteral("Export")).toStdWString(), MB_OK | MB_ICONERROR);
    }
}

void MacroRecordDlg::importGroups()
{
    const std::filesystem::path path = chooseFile(false, suggestedExportPath());
    if (path.empty()) {
        return;
    }
    std::vector<MacroGroup> imported;
    std::string reason;
    // Every result but Ok returns before the library is touched, so a bad file imports nothing at
    // all.
    switch (readMacroFile(path, imported, &reason)) {
    case MacroFileResult::Ok:
        break;
    case MacroFileResult::Unreadable:
        SMessageBox(this,
                    translated(QStringLiteral("The macro file %1 could not be read (%2); nothing was imported."))
                        .arg(QString::fromStdString(path.string()), QString::fromStdString(reason))
                        .toStdWString(),
                    translated(QStringLiteral("Import")).toStdWString(), MB_OK | MB_ICONWARNING);
        return;
    case MacroFileResult::NotMacroFile:
        SMessageBox(this, translated(QStringLiteral("This file is not a macro file; nothing was imported.")).toStdWString(),
                    translated(QStringLiteral("Import")).toStdWString(), MB_OK | MB_ICONWARNING);
        return;
    case MacroFileResult::BadContents:
        SMessageBox(this,
                    translated(QStringLiteral("The macro file %1 holds a step the mouse cannot take (%2); nothing was imported."))
                        .arg(QString::fromStdString(path.string()), QString::fromStdString(reason))
                        .toStdWString(),
                    translated(QStringLiteral("Import")).toStdWString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Groups whose names are already taken are renamed; both lists are then told to refresh, since
    // the group vector has grown.
    appendImportedGroups(profile_.macros, imported);
    groupAdapter_.notifyDataSetChanged();
    keyAdapter_.notifyDataSetChanged();
}

// The pointer registered in initDialog is this dialog, so it is cast back and the event passed on.
bool MacroRecordDlg::keyboardHandler(void* object, int, unsigned message, const KeyHookEvent& event)
{
    return static_cast<MacroRecordDlg*>(object)->onKey(message, event);
}

// Returns true for keys this dialog takes and false for the others. On the single-key page it
// takes a key only while capturing. On the macro page it takes every key while the record check is
// ticked, even when no step could be added.
bool MacroRecordDlg::onKey(unsigned message, const KeyHookEvent& event)
{
    const int code = keyCodeOfEvent(event.vkCode, event.flags);
    const int page = profile_.param.page;
    if (page == kPageSingleKey) {
        if (!isCapturingSingleKey()) {
            return false;
        }
        if (!isKeyDownMessage(message)) {
            // The release of the key taken ends the capture, so that the
            // keys typed next (Enter for OK) do what they always do. The hook
            // is switched off after this call, not from inside it.
            if (code == capturedKey_) {
                QTimer::singleShot(0, this, [this] { endSingleKeyCapture(); });
            }
            return false;
        }
        // Auto-repeated presses of the same key write the same code again; another key pressed
        // before the release replaces the captured one.
        capturedKey_ = code;
        profile_.param.skcode = code;
        if (singleKeyText_) {
            const wchar_t* name = lookupKeyName(code);
            singleKeyText_->setWindowText(name ? name : L"");
            singleKeyText_->setUserData(code);
        }
        return true;
    }
    if (page != kPageMacro || !recordCheck_ || !recordCheck_->isChecked()) {
        return false;
    }
    try {
        if (isKeyDownMessage(message)) {
            recordStep(code, 0);
        } else if (isKeyUpMessage(message) && keyAdapter_.getCount() > 0) {
            recordStep(code, 1);
        }
    } catch (const std::exception&) {
        // A failure of the standard library (out of memory) loses this step only.
    }
    return true;
}

// A step's delay is the pause after it, so it is set on the previous last step when the next key
// arrives, and each new step starts at 0. With events at 1000 and 1250 in recorded mode, the first
// step gets 250.
void MacroRecordDlg::recordStep(int code, int32_t state)
{
    // Nothing is added without an attached group or for a key that maps to code 0, and
    // lastEventTime_ is not moved then.
    if (!keyAdapter_.items() || code == 0) {
        return;
    }
    const uint32_t now = clock_();
    const int count = keyAdapter_.getCount();
    if (count > 0) {
        MacroItem* last = keyAdapter_.stepAt(count - 1);
        switch (profile_.param.dlmode) {
        case kDelayRecorded:
            // Before the first event of this dialog the pause after the old
            // last step is unknown: it keeps its delay.
            // A longer pause than the mouse keeps is kept as the longest it keeps.
            if (lastEventTime_ >= 0) {
                const uint32_t pause = now - static_cast<uint32_t>(lastEventTime_);
                last->delay = static_cast<int32_t>(std::min<uint32_t>(pause, kMacroDelayLimit));
            }
            break;
        case kDelayFixed:
            // The stored fixed delay is clamped once more, so a profile value outside the range
            // never reaches a step.
            last->delay = std::clamp<int32_t>(profile_.param.delay, 0, kMacroDelayLimit);
            break;
        default:
            last->delay = 0;
            break;
        }
    }
    const wchar_t* name = lookupKeyName(code);
    keyAdapter_.appendStep(MacroItem{code, state, 0, name ? name : L""});
    if (keyList_) {
        // The list scrolls so that the new last step is in view.
        keyList_->ensureVisible(keyAdapter_.getCount() - 1);
    }
    // The time is stored only after the step was added, so the next pause is measured from this
    // key.
    lastEventTime_ = now;
}
