#pragma once

#include "toolkit/SEdit.h"

#include <string>

// An edit that shows a name and edits it only when asked ("renameedit"): a
// click goes to the nearest clickable widget around it (a list row selects
// itself), a double-click or beginRename() opens the text for typing. While
// renaming, Return or leaving the edit keeps the text, Esc puts back the
// text it had when renaming began; either way the edit shows the name again
// and, after Return or Esc, hands the keyboard to the clickable widget
// around it.
class SRenameEdit : public SEdit {
    MOUSECFG_WIDGET_CLASS(SEdit, L"renameedit")
public:
    explicit SRenameEdit(QWidget* parent = nullptr);

    void beginRename();
    // Ends a renaming as leaving the edit does: the text typed stays.
    void commitRename() { endRename(true, false); }
    bool isRenaming() const { return renaming_; }

protected:
    bool editorEvent(QEvent* event) override;
    void onPaint(QPainter& painter) override;

private:
    void endRename(bool keep, bool returnFocus);
    // The nearest clickable widget around the edit (a list row), or null.
    SWindow* clickableAround() const;
    void passClickOn();
    void setEditable(bool editable);

    bool renaming_ = false;
    std::wstring textBefore_;
};
