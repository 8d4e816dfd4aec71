/*
 * Tests the toolkit's menus through SMenuBase: SMenu loads the classic format and SMenuEx loads
 * the extended one. trackPopupMenu shows the menu and reports the chosen item. Because that call
 * blocks until the menu closes, each test first schedules its action with whenMenuOpens; the
 * action finds the open QMenu and clicks an item or presses Escape. Owner stands in as the message
 * target and records what the menu sends. The Menus fixture commits good and bad resources to a
 * temporary package, and PackageMenus checks the project's own menus.
 */
#include "ToolkitTestSupport.h"

#include "toolkit/SMenu.h"
#include "toolkit/Skin.h"
#include "toolkit/Translator.h"
#include "toolkit/XmlSource.h"

#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using namespace toolkittest;

struct Sent {
    unsigned msg;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Sent&) const = default;
};

// A message target that records what it is sent.
class Owner : public IMessageTarget {
public:
    // Keeps a copy of every message and always returns 0.
    intptr_t sendMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back(Sent{msg, wParam, lParam});
        return 0;
    }
    bool postMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // A post is recorded at once, as a send is, so a test sees posted commands without running
        // events.
        sendMessage(msg, wParam, lParam);
        return true;
    }
    std::vector<Sent> sent;
};

// Finds the open pop-up menu and acts on it once the menu runs.
void whenMenuOpens(std::function<void(QMenu&)> act)
{
    // The zero-delay timer fires once trackPopupMenu's own loop runs, when the menu is the active
    // popup. act is copied into the timer because the timer outlives this call.
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // An ASSERT here returns only from the lambda, not from the test.
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        act(*menu);
    });
}

QAction* actionWithId(QMenu& menu, int id)
{
    for (QAction* a : menu.actions()) {
        // Items are matched by the id stored in their data. Separators and items without data read
        // as 0, so asking for id 0 would match them.
        if (a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

void clickAction(QMenu& menu, int id)
{
    QAction* action = actionWithId(menu, id);
    ASSERT_NE(action, nullptr);
    // The click lands at the centre of the item's own rectangle.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

// Classic format: menu, item and sep elements, with trCtx naming the translation context "tray".
const char* const kClassic = R"(<menu trCtx="tray"><item id="1" text="Show window"/><sep/><item id="6" text="Exit"/></menu>)";
// Extended format: a menuRoot with menuItem children.
const char* const kExtended = R"(<menuRoot trCtx="more" width="150"><menuItem id="3" text="About"/><menuItem id="6" text="Exit"/></menuRoot>)";
// The extended loader is expected to accept a menuItem as the root too.
const char* const kItemRoot = R"(<menuItem><menuItem id="4" text="Four"/><menuItem id="6" text="Exit"/></menuItem>)";

class Menus : public ToolkitApp {
protected:
    void SetUp() override
    {
        ToolkitApp::SetUp();
        package.add(QStringLiteral("SMENU:classic"), QStringLiteral("classic.xml"), kClassic);
        package.add(QStringLiteral("SMENUEX:extended"), QStringLiteral("extended.xml"), kExtended);
        package.add(QStringLiteral("SMENUEX:itemroot"), QStringLiteral("itemroot.xml"), kItemRoot);
        package.add(QStringLiteral("SMENU:bad_element"), QStringLiteral("bad1.xml"), "<menu><entry id=\"1\"/></menu>");
        package.add(QStringLiteral("SMENU:bad_attribute"), QStringLiteral("bad2.xml"), "<menu><item ident=\"1\"/></menu>");
        // The last two resources use an unknown element, entry, and an unknown attribute, ident;
        // both must fail to load.
        addPackage(package.commit());
    }
    TempPackage package;
    // One owner per test, shared by every menu the test opens.
    Owner owner;
};

struct ChoiceCase {
    const char* label;
    bool extended;
    const wchar_t* resource;
    int chosen;
};

class MenuChoices : public Menus, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(MenuChoices, ChosenItemReachesTheOwnerAsWmCommand)
{
    const ChoiceCase& c = GetParam();
    SMenu classic;
    SMenuEx extended;
    // Both menus are built and the reference picks one, so the same steps run for either kind.
    SMenuBase& menu = c.extended ? static_cast<SMenuBase&>(extended) : classic;
    ASSERT_TRUE(menu.loadMenu(c.resource)) << menu.errorText().toStdString();
    whenMenuOpens([&](QMenu& m) { clickAction(m, c.chosen); });
    // With flags 0 the chosen id is returned and also sent to the owner. The ClassicFirst case
    // names the resource smenu:CLASSIC and still loads, so the lookup ignores case.
    EXPECT_EQ(menu.trackPopupMenu(0, 100, 80, &owner), c.chosen);
    // Exactly one WM_COMMAND is expected, with the id in the low word of wParam and 0 in the high
    // word; choosing 6 gives low 6 and high 0.
    const std::vector<Sent> expected = {{WM_COMMAND, makeWParam(static_cast<unsigned>(c.chosen), 0), 0}};
    EXPECT_EQ(owner.sent, expected);
    EXPECT_EQ(loWord(owner.sent[0].wParam), static_cast<unsigned>(c.chosen));
    EXPECT_EQ(hiWord(owner.sent[0].wParam), 0u) << "high word 0: a menu command";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuChoices,
                         testing::Values(ChoiceCase{"Classic", false, L"SMENU:classic", 6},
                                         ChoiceCase{"ClassicFirst", false, L"smenu:CLASSIC", 1},
                                         ChoiceCase{"Extended", true, L"SMENUEX:extended", 3},
                                         ChoiceCase{"ItemRoot", true, L"SMENUEX:itemroot", 4}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.label); });

TEST_F(Menus, ReturnCommandFlagReturnsTheIdWithoutSending)
{
    SMenu menu;
    ASSERT_TRUE(menu.loadMenu(L"SMENU:classic"));
    whenMenuOpens([](QMenu& m) { clickAction(m, 6); });
    // With TPM_RETURNCMD the id comes back but nothing is sent.
    EXPECT_EQ(menu.trackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 6);
    EXPECT_TRUE(owner.sent.empty());
}

TEST_F(Menus, DismissedMenuSendsNothing)
{
    SMenuEx menu;
    ASSERT_TRUE(menu.loadMenu(L"SMENUEX:extended"));
    whenMenuOpens([](QMenu& m) { QTest::keyClick(&m, Qt::Key_Escape); });
    // Escape closes the menu without a choice, so the result is 0 and no message is sent.
    EXPECT_EQ(menu.trackPopupMenu(0, 10, 10, &owner), 0);
    EXPECT_TRUE(owner.sent.empty());
}

TEST_F(Menus, SeparatorsAndTextsComeFromTheResource)
{
    SMenu menu;
    ASSERT_TRUE(menu.loadMenu(L"SMENU:classic"));
    const auto actions = menu.qmenu()->actions();
    // The separator counts as an action, so there are three: item, separator, item.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show window"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->data().toInt(), 6);
}

TEST_F(Menus, TextsPassThroughTheTranslation)
{
    auto manager = std::make_shared<TranslatorManager>();
    app->setTranslatorManager(manager);
    pugi::xml_document doc;
    // The context name matches the menu's trCtx="tray", and only "Exit" has a translation.
    doc.load_string(R"(<language name="t"><context name="tray"><message src="Exit" tr="退出"/></context></language>)");
    auto translator = std::make_shared<Translator>();
    ASSERT_TRUE(translator->load(doc.child("language")));
    manager->installTranslator(translator);
    SMenu menu;
    ASSERT_TRUE(menu.loadMenu(L"SMENU:classic"));
    EXPECT_EQ(actionWithId(*menu.qmenu(), 6)->text(), QStringLiteral("退出"));
    EXPECT_EQ(actionWithId(*menu.qmenu(), 1)->text(), QStringLiteral("Show window")) << "missing: unchanged";
}

struct BadMenu {
    const char* label;
    bool extended;
    const wchar_t* resource;
};

class BadMenus : public Menus, public testing::WithParamInterface<BadMenu> {};

TEST_P(BadMenus, FailToLoadAndShowNothing)
{
    SMenu classic;
    SMenuEx extended;
    SMenuBase& menu = GetParam().extended ? static_cast<SMenuBase&>(extended) : classic;
    EXPECT_FALSE(menu.loadMenu(GetParam().resource));
    EXPECT_FALSE(menu.errorText().isEmpty());
    // No action is scheduled, because a menu that failed to load must show nothing and return 0 at
    // once.
    EXPECT_EQ(menu.trackPopupMenu(0, 0, 0, &owner), 0);
    EXPECT_TRUE(owner.sent.empty());
}

// Besides broken resources, each format fed to the other menu kind must fail too.
INSTANTIATE_TEST_SUITE_P(Resources, BadMenus,
                         testing::Values(BadMenu{"Missing", false, L"SMENU:absent"},
                                         BadMenu{"UnknownElement", false, L"SMENU:bad_element"},
                                         BadMenu{"UnknownAttribute", false, L"SMENU:bad_attribute"},
                                         BadMenu{"ClassicAsExtended", true, L"SMENU:classic"},
                                         BadMenu{"ExtendedAsClassic", false, L"SMENUEX:extended"}),
                         [](const testing::TestParamInfo<BadMenu>& info) { return std::string(info.param.label); });

struct PackageMenu {
    const char* label;
    bool extended;
    const wchar_t* resource;
};

class PackageMenus : public ToolkitApp, public testing::WithParamInterface<PackageMenu> {};

TEST_P(PackageMenus, CarryCommandSixToClose)
{
    // The project package is added here because this fixture derives from ToolkitApp, not Menus.
    addProjectPackage();
    SMenu classic;
    SMenuEx extended;
    SMenuBase& menu = GetParam().extended ? static_cast<SMenuBase&>(extended) : classic;
    ASSERT_TRUE(menu.loadMenu(GetParam().resource)) << menu.errorText().toStdString();
    // Each project menu must hold the item with id 6.
    EXPECT_NE(actionWithId(*menu.qmenu(), 6), nullptr);
}

// A menu item's icon is drawn in a small square: its image must be one
// square picture, not a strip of button states squeezed into the square.
TEST_P(PackageMenus, ItemIconsAreSquarePicturesOfOneState)
{
    addProjectPackage();
    XmlSource menuXml;
    ASSERT_TRUE(app->loadXml(GetParam().resource, menuXml)) << menuXml.error().toStdString();
    int icons = 0;
    // The XPath selects every element with an icon attribute, at any depth in the menu.
    for (const pugi::xpath_node& item : menuXml.document().select_nodes("//*[@icon]")) {
        const std::wstring icon = QString::fromUtf8(item.node().attribute("icon").value()).toStdWString();
        const auto data = app->readResource(icon);
        ASSERT_TRUE(data.has_value()) << QString::fromStdWString(icon).toStdString();
        // Decoded with default options. A strip of several states laid side by side or stacked
        // would not be square and would fail the check.
        const auto image = ImageSkin::fromData(*data, ImageSkin::Options{});
        ASSERT_NE(image, nullptr) << QString::fromStdWString(icon).toStdString();
        EXPECT_EQ(image->size().width(), image->size().height())
            << QString::fromStdWString(icon).toStdString() << " is " << image->size().width() << "x"
            << image->size().height();
        ++icons;
    }
    // Only the extended menu must have at least one icon; the tray menu may have none.
    if (GetParam().extended) {
        EXPECT_GT(icons, 0) << "the \"more\" menu's exit item has its icon";
    }
}

INSTANTIATE_TEST_SUITE_P(Package, PackageMenus,
                         testing::Values(PackageMenu{"Tray", false, L"SMENU:menu_tray"},
                                         PackageMenu{"More", true, L"smenuex:menu_more"}),
                         [](const testing::TestParamInfo<PackageMenu>& info) { return std::string(info.param.label); });

}  // namespace
