/*
 * Shows a modal message box built from the layout resource "LAYOUT:SYS_XML_MSGBOX" and returns the
 * id that closed it, as handed to endDialog. The MB_ bits of `type` pick the button set
 * (buttonsOf), the icon skin (iconSkinOf) and the default button. On WM_INITDIALOG the dialog
 * fills the layout's named children with the caption, text, icon and button labels. Buttons are
 * matched by position: the i-th entry of buttons_ belongs to the child named kButtonNames[i], both
 * when labelling and when a click ends the dialog. Closing the window counts as IDCANCEL when that
 * button exists, or as IDOK for a plain MB_OK box.
 */
#include "toolkit/SMessageBox.h"

#include "toolkit/Events.h"
#include "toolkit/SHostDialog.h"
#include "toolkit/SWindow.h"
#include "toolkit/TextUtil.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct ButtonSpec {
    int id;
    const wchar_t* text;
};

const ButtonSpec kOk{IDOK, L"OK"};
const ButtonSpec kCancel{IDCANCEL, L"Cancel"};
const ButtonSpec kAbort{IDABORT, L"Abort"};
const ButtonSpec kRetry{IDRETRY, L"Retry"};
const ButtonSpec kIgnore{IDIGNORE, L"Ignore"};
const ButtonSpec kYes{IDYES, L"Yes"};
const ButtonSpec kNo{IDNO, L"No"};

// The order of each set is the on-screen order, because index 0 goes to the "button1st" slot.
// MB_OK and any unknown type fall to a single OK button, so the set is never empty.
std::vector<ButtonSpec> buttonsOf(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
        return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL:
        return {kYes, kNo, kCancel};
    case MB_YESNO:
        return {kYes, kNo};
    case MB_RETRYCANCEL:
        return {kRetry, kCancel};
    default:
        return {kOk};
    }
}

// Returns null when no icon bit is set. fill() then hides the icon child instead of drawing an
// empty skin.
const wchar_t* iconSkinOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return L"_sys.msgicon.error";
    case MB_ICONQUESTION:
        return L"_sys.msgicon.question";
    case MB_ICONWARNING:
        return L"_sys.msgicon.warning";
    case MB_ICONINFORMATION:
        return L"_sys.msgicon.info";
    default:
        return nullptr;
    }
}

// Layout names of the button slots. The largest set from buttonsOf has three buttons, so every
// button has a slot.
constexpr std::array<const wchar_t*, 3> kButtonNames = {L"button1st", L"button2nd", L"button3rd"};

class MessageBoxDialog : public SHostDialog {
public:
    MessageBoxDialog(std::wstring text, std::wstring caption, unsigned type)
        : SHostDialog(L"LAYOUT:SYS_XML_MSGBOX"),
          text_(std::move(text)),
          caption_(std::move(caption)),
          type_(type),
          buttons_(buttonsOf(type))
    {
    }

    const wchar_t* objectClassName() const override { return L"messagebox"; }

protected:
    bool handleMessage(unsigned msg, uintptr_t, intptr_t, intptr_t& result) override
    {
        if (msg == WM_INITDIALOG) {
            fill();
            result = 0;
            return true;
        }
        if (msg == WM_CLOSE) {
            result = 0;
            // For a box without Cancel that is not MB_OK (Yes/No, Abort/Retry/Ignore), the close
            // request is consumed and nothing ends the dialog, so the user has to pick a button.
            if (hasButton(IDCANCEL)) {
                endDialog(IDCANCEL);
            } else if ((type_ & MB_TYPEMASK) == MB_OK) {
                endDialog(IDOK);
            }
            return true;
        }
        return false;
    }

    void onEvent(EventArgs* event) override
    {
        if (event->id != EventCmd::kEventId) {
            return;
        }
        // Only a command event from a slot that holds a button ends the dialog. Events from unused
        // slots or other children stay unhandled and go on to the host.
        for (size_t i = 0; i < kButtonNames.size() && i < buttons_.size(); ++i) {
            if (event->nameFrom == kButtonNames[i]) {
                event->handled = true;
                endDialog(buttons_[i].id);
                return;
            }
        }
    }

private:
    bool hasButton(int id) const
    {
        for (const ButtonSpec& b : buttons_) {
            if (b.id == id) {
                return true;
            }
        }
        return false;
    }

    void fill()
    {
        setWindowTitle(toQString(caption_));
        if (SWindow* title = findChildByName(L"msgtitle")) {
            title->setWindowText(caption_);
        }
        if (SWindow* body = findChildByName(L"msgtext")) {
            body->setWindowText(text_);
        }
        if (SWindow* icon = findChildByName(L"msgicon")) {
            const wchar_t* skin = iconSkinOf(type_);
            icon->setSkin(skin ? SWindow::skinByName(skin) : nullptr);
            // The icon child is shown only when the type names an icon.
            icon->setWindowVisible(skin != nullptr);
        }
        for (size_t i = 0; i < kButtonNames.size(); ++i) {
            SWindow* button = findChildByName(kButtonNames[i]);
            if (!button) {
                continue;
            }
            const bool used = i < buttons_.size();
            button->setWindowVisible(used);
            if (used) {
                // The English label goes through the button's translate(), so it follows the
                // translation context of the host window.
                button->setWindowText(toWString(button->translate(toQString(buttons_[i].text))));
            }
        }
        // The MB_DEFBUTTONn bits start at bit 8, so the shift gives 0 for the first button, 1 for
        // the second and 2 for the third. The result is clamped to the last used button:
        // MB_DEFBUTTON3 on a Yes/No box picks index 1 (No). buttons_ is never empty, so size() - 1
        // cannot wrap.
        const size_t defaultIndex = std::min<size_t>((type_ & MB_DEFMASK) >> 8, buttons_.size() - 1);
        SWindow* first = findChildByName(kButtonNames[0]);
        SWindow* chosen = defaultIndex < kButtonNames.size() ? findChildByName(kButtonNames[defaultIndex]) : nullptr;
        if (first != nullptr && chosen != nullptr && chosen != first) {
            // The default button wears the layout's look of the first one.
            const auto firstSkin = first->skin();
            // Swapping rather than copying gives the first slot's skin to the chosen button and
            // the default look to the first slot.
            first->setSkin(chosen->skin());
            chosen->setSkin(firstSkin);
        }
        // Null when the layout has no child for the chosen slot.
        setDefaultButton(chosen);
    }

    std::wstring text_;
    std::wstring caption_;
    unsigned type_;
    std::vector<ButtonSpec> buttons_;
};

}  // namespace

int SMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, unsigned type)
{
    MessageBoxDialog dialog(text, caption, type);
    return dialog.doModal(parent);
}
