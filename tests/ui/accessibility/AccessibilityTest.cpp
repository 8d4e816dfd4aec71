// What a screen reader meets in the program's windows: the accessibility
// tree Qt hands to assistive technology, read the way such a client reads it
// (from the window's interface down through its children).

#include "MainWindowFixture.h"

#include "config/ProfileStore.h"
#include "frontend/ButtonAssignment.h"
#include "frontend/MouseTables.h"
#include "sim/MouseFirmware.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/SWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Role = QAccessible::Role;

// One node of the tree as a client sees it.
struct Node {
    QAccessibleInterface* iface;
    std::string path;  // names of the widgets above, for messages
};

// Builds the label for a node in three ways: a toolkit widget gives its name, or its class tag in
// angle brackets when the name is empty. Any other object gives its Qt class name. An interface
// with no object behind it gives its accessible name, quoted.
std::string widgetLabel(QAccessibleInterface* iface)
{
    // Only toolkit widgets carry a name and a class tag, so the cast decides which label applies.
    if (const auto* widget = dynamic_cast<const SWindow*>(iface->object())) {
        if (!widget->name().empty()) {
            return QString::fromStdWString(widget->name()).toStdString();
        }
        return "<" + QString::fromWCharArray(widget->classTag()).toStdString() + ">";
    }
    // An interface with no QObject behind it falls through to the accessible name below.
    if (iface->object()) {
        return iface->object()->metaObject()->className();
    }
    return "item '" + iface->text(QAccessible::Name).toStdString() + "'";
}

// Walks depth first and records each node before its children, so out.front() is always the node
// it started from. For each child it checks both links a client follows: indexOfChild must give
// back the child's own index, and parent() must give back this node. A null child is reported and
// skipped, and its siblings are still walked.
void walk(QAccessibleInterface* iface, const std::string& path, std::vector<Node>& out)
{
    // The path grows one label per level. For example, a parent at "/<listview>" with a row named
    // Copy gives "/<listview>/item 'Copy'".
    const std::string here = path + "/" + widgetLabel(iface);
    out.push_back(Node{iface, here});
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child == nullptr) {
            // ADD_FAILURE does not stop the test, so one missing child still lets the rest of the
            // tree be checked.
            ADD_FAILURE() << here << ": child " << i << " of " << iface->childCount() << " is missing";
            continue;
        }
        EXPECT_EQ(iface->indexOfChild(child), i) << here << ": child " << i << " does not know its place";
        EXPECT_EQ(child->parent(), iface) << here << ": child " << i << " names another parent";
        walk(child, here, out);
    }
}

// Returns the window's whole tree, root first. If Qt gives the window no interface, it reports a
// failure and returns an empty vector.
std::vector<Node> treeOf(QWidget& window)
{
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    std::vector<Node> nodes;
    if (root == nullptr) {
        ADD_FAILURE() << "the window has no accessible interface";
        return nodes;
    }
    walk(root, "", nodes);
    return nodes;
}

// Roles a user acts on.
bool isInteractive(Role role)
{
    // Built once on first use. Graphic and StaticText are not in the set, so pictures and labels
    // need no name under the checks below.
    static const std::set<Role> roles{Role::PushButton, Role::CheckBox,     Role::RadioButton, Role::EditableText,
                                      Role::ComboBox,   Role::Slider,       Role::PageTab,     Role::PageTabList,
                                      Role::List,       Role::ListItem,     Role::ColorChooser, Role::ButtonMenu};
    return roles.count(role) != 0;
}

// The role each widget class must report, most derived classes first.
struct ExpectedRole {
    // Compared through SWindow::isClass. That may answer true for more than one tag, and the loop
    // stops at the first, so an entry must come before any tag it also matches.
    const wchar_t* tag;
    Role role;
};
constexpr ExpectedRole kExpectedRoles[] = {
    {L"listrow", Role::ListItem},     {L"listview", Role::List},           {L"tabctrl", Role::PageTabList},
    {L"sliderbar", Role::Slider},     {L"combobox", Role::ComboBox},       {L"edit", Role::EditableText},
    {L"radio", Role::RadioButton},    {L"check", Role::CheckBox},          {L"button", Role::PushButton},
    {L"stimage", Role::ColorChooser}, {L"cbimg", Role::Graphic},           {L"text", Role::StaticText},
};

// Every interactive node is named; every toolkit widget reports its class's
// role; every widget a user can reach by keyboard or mouse is in the tree
// with a role a user acts on. A widget the program hid itself (a message
// box's unused button) is out of everyone's reach and left out; controls
// that are hidden with their page or group are checked all the same.
void expectUsableByScreenReader(QWidget& window)
{
    // The ASSERT below ends this function when treeOf found no root, since every later check reads
    // nodes.front().
    const std::vector<Node> nodes = treeOf(window);
    ASSERT_FALSE(nodes.empty());
    // nodes.front() is the window itself because walk records each node before its children.
    EXPECT_FALSE(nodes.front().iface->text(QAccessible::Name).isEmpty()) << "the window has no name";

    std::set<const QObject*> reached;
    int interactive = 0;
    for (const Node& node : nodes) {
        // Recorded before the hidden test, so a widget hidden only with its page or group still
        // counts as being in the tree for the reachability check further down.
        reached.insert(node.iface->object());
        const auto* object = qobject_cast<const QWidget*>(node.iface->object());
        // isHidden, unlike isVisible, is about the widget's own hiding. A control on a page that
        // is not shown still takes the checks, while a window is checked even when hidden.
        if (object != nullptr && object->isHidden() && !object->isWindow()) {
            continue;
        }
        const Role role = node.iface->role();
        if (isInteractive(role)) {
            ++interactive;
            // Trimmed, so a name of only spaces counts as no name.
            EXPECT_FALSE(node.iface->text(QAccessible::Name).trimmed().isEmpty())
                << node.path << " (role " << role << ") has no name";
        }
        // Only toolkit widgets have a class whose role can be checked; other objects and
        // object-less items end here.
        const auto* widget = dynamic_cast<const SWindow*>(node.iface->object());
        if (widget == nullptr) {
            continue;
        }
        // First match wins, for example a widget that is both "radio" and "button" must report
        // RadioButton.
        for (const ExpectedRole& expected : kExpectedRoles) {
            if (widget->isClass(expected.tag)) {
                EXPECT_EQ(role, expected.role) << node.path;
                break;
            }
        }
    }
    // A tree of only pictures and labels fails here, even if every node passed the checks above.
    EXPECT_GT(interactive, 0);

    // The second pass works on the toolkit's own widget tree, so the window must be a host. This
    // ASSERT ends only the second pass, since the tree checks above have already run.
    auto* host = dynamic_cast<SHostWnd*>(&window);
    ASSERT_NE(host, nullptr);
    host->root()->forEachDescendant([&](SWindow& widget) {
        // A widget counts as reachable when it can be clicked or can take focus, unless it was
        // hidden itself.
        const bool reachable = (widget.isClickable() || widget.focusPolicy() != Qt::NoFocus) && !widget.isHidden();
        if (!reachable) {
            return;
        }
        const std::string name = QString::fromStdWString(widget.name()).toStdString();
        // reached holds the objects found by the walk, so a reachable widget that Qt leaves out of
        // the tree fails here even though it has an interface of its own.
        EXPECT_TRUE(reached.count(&widget)) << name << " is not in the accessibility tree";
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
        // Inside the lambda this ASSERT returns only from this widget's visit, and the next
        // descendant is still checked.
        ASSERT_NE(iface, nullptr) << name;
        EXPECT_TRUE(isInteractive(iface->role())) << name << " takes input but reports role " << iface->role();
    });
}

// The interface of a named widget of a window.
QAccessibleInterface* accessibleOf(SHostWnd& window, const wchar_t* name)
{
    // A missing name is reported and gives nullptr. Callers that go on need their own null check.
    SWindow* widget = window.findChildByName(name);
    if (widget == nullptr) {
        ADD_FAILURE() << QString::fromWCharArray(name).toStdString() << " is missing";
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(widget);
}

// The child of `parent` with this name and role.
QAccessibleInterface* childNamed(QAccessibleInterface* parent, const QString& name, Role role)
{
    // Looks only at direct children and returns the first with both the role and exactly this
    // name, or nullptr.
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (child && child->role() == role && child->text(QAccessible::Name) == name) {
            return child;
        }
    }
    return nullptr;
}

// The dialog opened over `owner` now, if any.
SHostWnd* openDialog(const QWidget* owner)
{
    // Takes the first visible top-level host, other than the owner, that reports the hostdialog
    // object class.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* host = dynamic_cast<SHostWnd*>(w);
        if (host && host != owner && host->isVisible() && host->isObjectClass(L"hostdialog")) {
            return host;
        }
    }
    return nullptr;
}

// Presses a widget as a screen reader does: through its action interface.
void press(QAccessibleInterface* iface)
{
    // The ASSERTs return from press only. A null interface, or one with no way to act, fails the
    // test without acting.
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr) << iface->text(QAccessible::Name).toStdString();
    const QStringList names = actions->actionNames();
    // Prefers the press action and falls back to toggle for controls that offer only that. The
    // ASSERT below fails when neither is offered.
    const QString action = names.contains(QAccessibleActionInterface::pressAction())
                               ? QAccessibleActionInterface::pressAction()
                               : QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(names.contains(action)) << iface->text(QAccessible::Name).toStdString() << " cannot be pressed";
    actions->doAction(action);
}

// A mouse whose every shown value differs from the layout's defaults.
constexpr int kMode = 2;
constexpr int kEffect = 2;  // "Breathing"
// Shown one-based: stage 5 reads "Stage 6" in the value table below, just as mode 2 reads "Mode
// 3".
constexpr int kStage = 5;
constexpr int kLevel = 7;

// Starts from the factory state and changes only what the value table reads: the current mode, its
// selected effect, that effect's light values, and the current DPI stage with its level and
// colour.
FirmwareState distinctiveState()
{
    FirmwareState state = factoryFirmwareState();
    state.currentMode = kMode;
    state.modes[kMode].selectedEffect = kEffect;
    LightDat& light = state.modes[kMode].effects[kEffect];
    light.speed = 4;
    light.brightness = 1;
    // Direction 1 reads as the "Right" radio checked. The settings test later presses "Left" and
    // expects 0 here.
    light.direction = 1;
    // Colour index 3 reads as radio_mouse_color3, named "Blue", checked.
    light.color_index = 3;
    state.currentDpiStage = kStage;
    // The red, green and blue values are what the three colour edits read, as "18", "52" and "86".
    state.dpiStages[kStage] = DpiDat{.level = kLevel, .red = 18, .green = 52, .blue = 86, .reserved = 0};
    return state;
}

class AccessibleWindows : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The fake mouse holds the distinctive state before any window opens, so the window reads
        // it on connecting.
        ASSERT_TRUE(mouse_->setFirmwareState(distinctiveState()));
        // What a client does first: it switches Qt's accessibility on.
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        QAccessible::setActive(false);
        MainWindowTest::TearDown();
    }

    // The main window, connected and read.
    CMainDlg& connectedWindow()
    {
        // EXPECT rather than ASSERT: the window is returned even when the connection times out,
        // and the later checks report what is missing.
        CMainDlg& window = openWindow();
        EXPECT_TRUE(waitConnected());
        return window;
    }

    // Runs `inspect` on the dialog that `open` opens (a modal run), then
    // presses the dialog's button `closeWith` through its interface.
    void withDialog(const std::function<void()>& open, const std::function<void(SHostWnd&)>& inspect,
                    const wchar_t* closeWith)
    {
        // open() runs a modal loop that returns only when the dialog closes, so the inspection has
        // to run from inside that loop. poll is queued on the event loop first. It re-queues
        // itself every 10 ms until a dialog shows, then runs inspect and presses closeWith, which
        // ends the modal run and lets open() return.
        bool seen = false;
        // Declared before it is assigned so the lambda can capture itself by reference and queue
        // itself again.
        std::function<void()> poll;
        poll = [&] {
            SHostWnd* dialog = openDialog(window_.get());
            if (dialog == nullptr) {
                QTimer::singleShot(10, poll);
                return;
            }
            seen = true;
            inspect(*dialog);
            press(accessibleOf(*dialog, closeWith));
        };
        QTimer::singleShot(0, poll);
        open();
        // seen stays false when open() returned without a dialog ever being found by poll.
        EXPECT_TRUE(seen) << "no dialog opened";
    }
};

TEST_F(AccessibleWindows, EveryControlOfTheMainWindowIsNamedWithItsRole)
{
    CMainDlg& window = connectedWindow();
    // The tree, role, name and reachability checks all run on the connected main window.
    expectUsableByScreenReader(window);
}

TEST_F(AccessibleWindows, TheMouseButtonsOfThePictureArePushButtonsNamedByTheirButton)
{
    connectedWindow();
    // The picture's children are the mouse's buttons. Exactly 8 are expected, of which these five
    // are looked up by name.
    QAccessibleInterface* picture = accessibleOf(*window_, L"img_keyboard");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->childCount(), 8);
    for (const char* name : {"Left button", "Right button", "Wheel button", "DPI up", "Mode switch"}) {
        QAccessibleInterface* button = childNamed(picture, QString::fromUtf8(name), Role::PushButton);
        ASSERT_NE(button, nullptr) << name;
        // Each button's rectangle must lie inside the picture's, so a client that points at a
        // button lands on the picture.
        EXPECT_TRUE(picture->rect().contains(button->rect())) << name << " lies outside the picture";
    }
}

TEST_F(AccessibleWindows, TheMacroEditorOpensFromTheButtonsInterfaceAndIsNamedWithItsRoles)
{
    connectedWindow();
    // Two groups, the first with steps, so that the lists have rows to read.
    ProfileGroup& profile = workingProfile(mouseProfileStore());
    // Each step is code, state, delay and name. The first group has 2 steps, and the first step's
    // delay is 30, which its row must read out.
    profile.macros = {MacroGroup{L"Copy", {MacroItem{0x41, 0, 30, L"A"}, MacroItem{0x41, 1, 0, L"A"}}},
                      MacroGroup{L"Paste", {}}};
    profile.macroSel = 0;
    QAccessibleInterface* picture = accessibleOf(*window_, L"img_keyboard");
    ASSERT_NE(picture, nullptr);
    QAccessibleInterface* left = childNamed(picture, QStringLiteral("Left button"), Role::PushButton);
    // Pressing the left button's interface opens the editor modally inside withDialog, and
    // btnCancel closes it again.
    withDialog([&] { press(left); },
               [](SHostWnd& editor) {
                   expectUsableByScreenReader(editor);
                   QAccessibleInterface* groups = accessibleOf(editor, L"macro_group");
                   ASSERT_NE(groups, nullptr);
                   // Rows read as what they show; the chosen group reads as selected.
                   std::map<std::string, bool> groupRows;
                   std::vector<Node> nodes;
                   // Walking from the list also checks the parent and index links of its rows.
                   walk(groups, "", nodes);
                   for (const Node& node : nodes) {
                       if (node.iface->role() == Role::ListItem) {
                           // Keyed by the row's name, so two rows of one name would count once.
                           groupRows[node.iface->text(QAccessible::Name).toStdString()] = node.iface->state().selected;
                       }
                   }
                   EXPECT_EQ(groupRows, (std::map<std::string, bool>{{"Copy", true}, {"Paste", false}}));
                   QAccessibleInterface* steps = accessibleOf(editor, L"key_info");
                   ASSERT_NE(steps, nullptr);
                   std::vector<std::string> stepRows;
                   nodes.clear();
                   walk(steps, "", nodes);
                   for (const Node& node : nodes) {
                       if (node.iface->role() == Role::ListItem) {
                           stepRows.push_back(node.iface->text(QAccessible::Name).toStdString());
                       }
                   }
                   ASSERT_EQ(stepRows.size(), 2u);
                   // The delay of 30 on the first step must appear in its row's name.
                   EXPECT_NE(stepRows[0].find("30"), std::string::npos) << stepRows[0] << " does not read its delay";
                   QAccessibleInterface* tabs = accessibleOf(editor, L"tab_macro_mode_selection");
                   ASSERT_NE(tabs, nullptr);
                   // A screen reader user changes the page by pressing its tab.
                   QAccessibleInterface* single = childNamed(tabs, QStringLiteral("Single key"), Role::PageTab);
                   ASSERT_NE(single, nullptr);
                   // The tab is pressed through its action interface. Its selected state, the
                   // other tab's, and the page behind it are then read back.
                   press(single);
                   EXPECT_TRUE(single->state().selected);
                   EXPECT_FALSE(childNamed(tabs, QStringLiteral("Macro"), Role::PageTab)->state().selected);
                   SWindow* page = editor.findChildByName(L"edit_single_key");
                   ASSERT_NE(page, nullptr);
                   EXPECT_TRUE(page->isVisible());
               },
               L"btnCancel");
}

TEST_F(AccessibleWindows, TheFactoryRestoreQuestionIsADialogWithNamedButtons)
{
    connectedWindow();
    // The restore button opens a question box, and button2nd closes it.
    withDialog([&] { press(accessibleOf(*window_, L"btn_mouse_restore_factory")); },
               [](SHostWnd& box) {
                   expectUsableByScreenReader(box);
                   QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&box);
                   // The box's own interface must report the Dialog role, not only its buttons
                   // their roles.
                   EXPECT_EQ(dialog->role(), Role::Dialog);
                   EXPECT_EQ(accessibleOf(box, L"button1st")->text(QAccessible::Name), QStringLiteral("OK"));
                   EXPECT_EQ(accessibleOf(box, L"button2nd")->text(QAccessible::Name), QStringLiteral("Cancel"));
               },
               L"button2nd");
    // Cancel sent nothing: the mouse keeps its settings.
    EXPECT_EQ(mouse_->firmwareState().currentMode, kMode);
}

// What each control reads out once the window shows the mouse's settings.
struct ShownValue {
    // Used as the test name suffix by the instantiation below.
    const char* label;
    const wchar_t* widget;
    Role role;
    const char* name;
    std::string value;  // empty: checked state only
    // Read only for radio and check roles.
    bool checked;
};

// One instance per ShownValue row below, each on a fresh, connected window.
class AccessibleValues : public AccessibleWindows, public testing::WithParamInterface<ShownValue> {};

TEST_P(AccessibleValues, ReadTheMousesSetting)
{
    const ShownValue& row = GetParam();
    connectedWindow();
    QAccessibleInterface* iface = accessibleOf(*window_, row.widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), row.role);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), row.name);
    // An empty value skips the Value text, and radio buttons are checked only by state.
    if (!row.value.empty()) {
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), row.value);
    }
    // Radios and check boxes must report that they can be checked, and report the expected checked
    // state.
    if (row.role == Role::RadioButton || row.role == Role::CheckBox) {
        EXPECT_TRUE(iface->state().checkable);
        EXPECT_EQ(iface->state().checked, row.checked);
    }
}

// The expected DPI is taken from the same level table the window uses, so the rows below do not
// hard-code it. The level must be one the table knows, since its result is dereferenced.
std::string dpiText(int level) { return std::to_string(*dpiValueOfLevel(level)); }

// Each row is named by its label, for example Page/AccessibleValues.ReadTheMousesSetting/DpiStage.
INSTANTIATE_TEST_SUITE_P(
    Page, AccessibleValues,
    testing::Values(
        ShownValue{"Mode", L"cmb_profile", Role::ComboBox, "Mode", "Mode 3", false},
        ShownValue{"Effect", L"cmb_light_mode_normal", Role::ComboBox, "Effect", "Breathing", false},
        ShownValue{"Speed", L"bar_mouse_speed", Role::Slider, "Speed", "4", false},
        ShownValue{"Brightness", L"bar_mouse_brightness", Role::Slider, "Brightness", "1", false},
        ShownValue{"DirectionRightChosen", L"radio_direction_right", Role::RadioButton, "Right", "", true},
        ShownValue{"DirectionLeftNotChosen", L"radio_direction_left", Role::RadioButton, "Left", "", false},
        ShownValue{"ColourBlueChosen", L"radio_mouse_color3", Role::RadioButton, "Blue", "", true},
        ShownValue{"ColourRedNotChosen", L"radio_mouse_color1", Role::RadioButton, "Red", "", false},
        ShownValue{"DpiStage", L"cmb_mouse_dpi_index", Role::ComboBox, "Stage", "Stage 6 (" + dpiText(kLevel) + " DPI)", false},
        ShownValue{"DpiLevelReadsTheDpi", L"bar_mouse_dpi_grade", Role::Slider, "Level", dpiText(kLevel), false},
        ShownValue{"StageRed", L"mouse_dpi_color_panel_r", Role::EditableText, "R", "18", false},
        ShownValue{"StageGreen", L"mouse_dpi_color_panel_g", Role::EditableText, "G", "52", false},
        ShownValue{"StageBlue", L"mouse_dpi_color_panel_b", Role::EditableText, "B", "86", false}),
    [](const testing::TestParamInfo<ShownValue>& info) { return std::string(info.param.label); });

// A screen reader user changes settings through the same interfaces, and the
// mouse gets them.
TEST_F(AccessibleWindows, ValuesSetThroughTheInterfacesReachTheMouse)
{
    connectedWindow();
    QAccessibleInterface* speed = accessibleOf(*window_, L"bar_mouse_speed");
    ASSERT_NE(speed, nullptr);
    QAccessibleValueInterface* value = speed->valueInterface();
    ASSERT_NE(value, nullptr);
    // The slider's range is 0 to 4, as the value interface reports it.
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 4);
    // The new value goes out to the fake mouse through the event loop. processEventsUntil waits
    // until the firmware holds it for the current mode's selected effect.
    value->setCurrentValue(1);
    EXPECT_TRUE(processEventsUntil(
        [this] { return mouse_->firmwareState().modes[kMode].effects[kEffect].speed == 1; }));

    // Pressing "Left" through its action sends direction 0 to the mouse.
    press(accessibleOf(*window_, L"radio_direction_left"));
    EXPECT_TRUE(processEventsUntil(
        [this] { return mouse_->firmwareState().modes[kMode].effects[kEffect].direction == 0; }));
    // The radios are read again after the change: Left is now checked and Right is not.
    EXPECT_TRUE(accessibleOf(*window_, L"radio_direction_left")->state().checked);
    EXPECT_FALSE(accessibleOf(*window_, L"radio_direction_right")->state().checked);
}

}  // namespace
