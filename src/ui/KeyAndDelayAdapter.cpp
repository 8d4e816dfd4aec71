/*
 * Serves the step list of one macro group. attach chooses the group by position, and items and
 * stepAt look it up again on every call. getView fills a row's widgets, and each edit operation
 * changes the steps and then calls notifyDataSetChanged so the list redraws. Typing in a delay
 * edit reaches onDelayChanged, which finds the step through the edit's user data and passes the
 * text to delayEdited; refused text is replaced and reported through delayRefused_.
 */
#include "ui/KeyAndDelayAdapter.h"

#include <cwctype>
#include <utility>

#include "config/TextToInt.h"
#include "mouse/MacroEncoding.h"
#include "toolkit/SWindow.h"
#include "ui/widgets/SEditEx.h"

namespace {

// Whether the text begins (after white space and a sign) with a digit.
bool startsWithNumber(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        ++i;
    }
    // " -5x" counts as a number, which textToLong then reads; "abc" and "-" do not.
    return i < text.size() && text[i] >= L'0' && text[i] <= L'9';
}

void setTextOf(SWindow* row, const wchar_t* name, const std::wstring& text)
{
    if (SWindow* widget = row->findChildByName(name)) {
        widget->setWindowText(text);
    }
}

}  // namespace

void KeyAndDelayAdapter::attach(std::vector<MacroGroup>* macros, int position)
{
    // A non-null list with a negative position still detaches, leaving both fields cleared so that
    // items() gives null.
    macros_ = position >= 0 ? macros : nullptr;
    position_ = macros_ ? position : -1;
    notifyDataSetChanged();
}

std::vector<MacroItem>* KeyAndDelayAdapter::items() const
{
    // Checked on every call, so a position past the end after groups are removed gives null
    // instead of a group that is gone.
    if (!macros_ || position_ < 0 || position_ >= static_cast<int>(macros_->size())) {
        return nullptr;
    }
    return &(*macros_)[position_].items;
}

int KeyAndDelayAdapter::getCount()
{
    const auto* steps = items();
    return steps ? static_cast<int>(steps->size()) : 0;
}

// Columns count from 0 here, but the names count from col1: column 2 gives "col3".
std::wstring KeyAndDelayAdapter::getColumnName(int column) const { return L"col" + std::to_wstring(column + 1); }

MacroItem* KeyAndDelayAdapter::stepAt(int index) const
{
    auto* steps = items();
    if (!steps || index < 0 || index >= static_cast<int>(steps->size())) {
        return nullptr;
    }
    return &(*steps)[index];
}

void KeyAndDelayAdapter::getView(int position, SWindow* row, const pugi::xml_node& rowTemplate)
{
    // A row with no children has not been built yet; only then are its children made from the
    // template and the delay handler subscribed, so a reused row never subscribes twice.
    const bool fresh = row->childWindows().empty();
    if (fresh) {
        row->createChildrenFromXml(rowTemplate);
    }
    // The position is stored even when no step exists for it.
    row->setUserData(position);
    const MacroItem* step = stepAt(position);
    if (!step) {
        return;
    }
    setTextOf(row, kCodeWidget, std::to_wstring(step->code));
    setTextOf(row, kNameWidget, step->name);
    setTextOf(row, kStateWidget, row->translate(QString::fromStdWString(stateText(step->state))).toStdWString());
    if (auto* delay = row->findChildByName<SEditEx>(kDelayWidget)) {
        if (fresh) {
            delay->subscribeEvent(EventRichEditNotify::kEventId, this, &KeyAndDelayAdapter::onDelayChanged);
        }
        // Filling the edit for another position must not change any delay.
        delay->setUserData(-1);
        delay->setWindowText(std::to_wstring(step->delay));
        // While setWindowText runs, the user data is -1, so the change notification reaches
        // delayEdited with an index that stepAt refuses.
        delay->setUserData(position);
    }
}

bool KeyAndDelayAdapter::appendStep(const MacroItem& step)
{
    auto* steps = items();
    if (!steps) {
        return false;
    }
    steps->push_back(step);
    notifyDataSetChanged();
    return true;
}

bool KeyAndDelayAdapter::deleteStep(int index)
{
    auto* steps = items();
    // stepAt checks both the index and that a group is attached, so steps is non-null from here
    // on.
    if (!stepAt(index)) {
        return false;
    }
    steps->erase(steps->begin() + index);
    notifyDataSetChanged();
    return true;
}

bool KeyAndDelayAdapter::moveStepUp(int index)
{
    auto* steps = items();
    // The first step has none before it.
    if (!stepAt(index) || index == 0) {
        return false;
    }
    std::swap((*steps)[index], (*steps)[index - 1]);
    notifyDataSetChanged();
    return true;
}

bool KeyAndDelayAdapter::moveStepDown(int index)
{
    auto* steps = items();
    // Checking index + 1 also refuses the last step.
    if (!stepAt(index) || !stepAt(index + 1)) {
        return false;
    }
    std::swap((*steps)[index], (*steps)[index + 1]);
    notifyDataSetChanged();
    return true;
}

void KeyAndDelayAdapter::deleteAllSteps()
{
    // notifyDataSetChanged runs even when nothing is attached.
    if (auto* steps = items()) {
        steps->clear();
    }
    notifyDataSetChanged();
}

std::wstring KeyAndDelayAdapter::stateText(int32_t state)
{
    // 0 shows as pressed, 1 as released, and any other value as "replace".
    switch (state) {
    case 0:
        return L"key down";
    case 1:
        return L"key up";
    default:
        return L"replace";
    }
}

bool KeyAndDelayAdapter::delayEdited(int index, const std::wstring& text, std::wstring& restoreText)
{
    MacroItem* step = stepAt(index);
    if (!step) {
        return false;
    }
    // An emptied edit sets the delay to 0 and stays empty, so "0" is not written back into it.
    if (text.empty()) {
        step->delay = 0;
        return false;
    }
    if (!startsWithNumber(text)) {
        restoreText = std::to_wstring(step->delay);
        return true;
    }
    const int32_t value = textToLong(text, 10);
    // A negative value such as "-5", or one above kMacroDelayLimit, puts back the stored delay and
    // calls delayRefused_ if one is set.
    if (value < 0 || value > kMacroDelayLimit) {
        restoreText = std::to_wstring(step->delay);
        if (delayRefused_) {
            delayRefused_(index);
        }
        return true;
    }
    if (value != step->delay) {
        step->delay = value;
    }
    return false;
}

bool KeyAndDelayAdapter::onDelayChanged(EventArgs* event)
{
    auto* notify = event->as<EventRichEditNotify>();
    // Only EN_CHANGE notifications that have a sender are handled here; all others are left
    // unhandled.
    if (!notify || notify->iNotify != EN_CHANGE || !event->sender) {
        return false;
    }
    std::wstring restore;
    // The sender's user data is the step index that getView set, or -1 while getView is filling
    // the edit.
    if (delayEdited(static_cast<int>(event->sender->userData()), event->sender->windowText(), restore)) {
        event->sender->setWindowText(restore);
    }
    return true;
}
