// With Chinese chosen, every text the window program shows is Chinese: the
// layouts, the texts the code sets, the names from config.xml and the button
// map, message boxes, menus and the tray. The program starts as a user's
// desktop starts it: the packaged config.xml, which names no language, and a
// Chinese locale.
#include "AppFixture.h"
#include "FakeKeySource.h"

#include "app/CMainDlg.h"
#include "app/ConnectionStatus.h"
#include "app/SShellNotifyIcon.h"
#include "app/Startup.h"
#include "frontend/ButtonAssignment.h"
#include "mouse/KeyUsage.h"
#include "sim/SimulatedHidBackend.h"
#include "toolkit/SApplication.h"
#include "toolkit/SComboBox.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/SMenu.h"
#include "toolkit/STabCtrl.h"
#include "toolkit/Accessible.h"
#include "toolkit/SWindow.h"
#include "toolkit/TextUtil.h"
#include "toolkit/Translator.h"
#include "toolkit/UiDefinitions.h"
#include "toolkit/XmlSource.h"
#include "ui/MacroRecordDlg.h"
#include "ui/widgets/CoordButtonImage.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr SimulatedMouseIdentity kMouse{.vendorId = 0x1A2B, .productId = 0x3C4D, .interfaceNumber = 1};
constexpr uint32_t VK_A = 0x41;

// A text the user sees, and where.
struct Shown {
    QString where;
    QString text;
};

// Decides whether a shown text is Chinese. Words of two or more Latin
// letters are English unless the Chinese translation itself uses them
// ("DPI", "Ctrl", "udevadm"); a whole text that is a key's name passes, since
// key names are the key caps, the same in both languages.
class ChineseRule {
public:
    explicit ChineseRule(const Translator& chinese)
    {
        const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        for (const auto& [context, source] : chinese.keys()) {
            const QString translated = chinese.translate(source, context).value_or(QString());
            for (auto match = word.globalMatch(translated); match.hasNext();) {
                chineseWords_.insert(match.next().captured());
            }
        }
        for (const KeyUsageEntry& key : keyUsageTable) {
            keyNames_.insert(QString::fromWCharArray(key.name));
        }
    }

    // The English words of `text`, empty when it reads as Chinese.
    QStringList englishWords(const QString& text) const
    {
        QStringList english;
        // Key names are the key caps; a colour code reads the same in every language.
        static const QRegularExpression colourCode(QStringLiteral("^#[0-9A-F]{6}$"));
        if (keyNames_.contains(text) || colourCode.match(text).hasMatch()) {
            return english;
        }
        const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        for (auto match = word.globalMatch(text); match.hasNext();) {
            const QString found = match.next().captured();
            if (!chineseWords_.contains(found)) {
                english << found;
            }
        }
        return english;
    }

private:
    std::set<QString> chineseWords_;
    std::set<QString> keyNames_;
};

// Every text of a window, its hidden parts included (they show when the
// page switches): widget texts and tooltips, list items, tab titles.
void collectTexts(const SHostWnd& host, std::vector<Shown>& shown)
{
    const QString window = QString::fromStdWString(host.objectClassName());
    shown.push_back({window + QStringLiteral(" title"), host.windowTitle()});
    // The toolkit's widgets carry no meta-object of their own: found as widgets, then cast.
    for (const QWidget* child : host.findChildren<QWidget*>()) {
        const auto* widget = dynamic_cast<const SWindow*>(child);
        if (widget == nullptr) {
            continue;
        }
        const QString where = window + QLatin1Char('/') + QString::fromStdWString(widget->name());
        shown.push_back({where, QString::fromStdWString(widget->windowText())});
        shown.push_back({where + QStringLiteral(" tooltip"), widget->toolTip()});
        // What a screen reader reads out.
        shown.push_back({where + QStringLiteral(" accessible name"), accessibleNameOf(*widget)});
        if (const auto* combo = dynamic_cast<const SComboBox*>(widget)) {
            for (int i = 0; i < combo->getCount(); ++i) {
                shown.push_back({where + QStringLiteral(" item"), QString::fromStdWString(combo->getItemText(i))});
            }
        }
        if (const auto* tabs = dynamic_cast<const STabCtrl*>(widget)) {
            for (int i = 0; i < tabs->getPageCount(); ++i) {
                shown.push_back({where + QStringLiteral(" page"), tabs->getPage(i)->title()});
            }
        }
    }
}

void collectMenu(const SMenuBase& menu, const QString& where, std::vector<Shown>& shown)
{
    ASSERT_TRUE(menu.isLoaded()) << menu.errorText().toStdString();
    for (const QAction* action : menu.qmenu()->actions()) {
        shown.push_back({where, action->text()});
    }
}

// The open message box's texts, then it is cancelled.
void collectAndCancelMessageBox(std::vector<Shown>& shown, bool& seen)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<SHostWnd*>(top);
        if (box != nullptr && box->isVisible() && std::wstring_view(box->objectClassName()) == L"messagebox") {
            collectTexts(*box, shown);
            seen = true;
            box->close();
            return;
        }
    }
}

class ChineseInterface : public testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path directory = temp_.path() / "app";
        std::filesystem::create_directories(directory);
        std::filesystem::create_directory_symlink(std::filesystem::path(MOUSECFG_SOURCE_DIR) / "uires",
                                                  directory / "uires");
        std::filesystem::copy_file(std::filesystem::path(MOUSECFG_SOURCE_DIR) / "packaging" / "config.xml",
                                   directory / "config.xml");
        startup_ = std::make_unique<AppStartup>(AppDirectories{directory, directory, false},
                                                LocaleEnvironment{"", "", "zh_CN.UTF-8"});
        ASSERT_TRUE(startup_->prepare()) << startup_->error();
        ASSERT_EQ(startup_->installedTranslation(), L"lang_cn");

        XmlSource document;
        ASSERT_TRUE(SApplication::instance()->loadXml(L"translator:lang_cn", document));
        ASSERT_TRUE(chinese_.load(document.document().child("language")));
        rule_ = std::make_unique<ChineseRule>(chinese_);

        backend_.addMouse(kMouse);
        setHidBackend(&backend_);
    }

    void TearDown() override
    {
        window_.reset();
        setHidBackend(nullptr);
    }

    CMainDlg& openConnectedWindow()
    {
        window_ = std::make_unique<CMainDlg>(CMainDlg::Options{.simulatedMouse = true, .trayHost = nullptr});
        EXPECT_TRUE(window_->createWindow()) << window_->layoutErrorText().toStdString();
        window_->sendMessage(WM_INITDIALOG, 0, 0);
        window_->showWindow(SW_SHOWNORMAL);
        EXPECT_TRUE(processEventsUntil([this] {
            const SWindow* page = window_->findChildByName(L"mouse_page");
            const SWindow* version = window_->findChildByName(L"statever");
            return page != nullptr && page->isVisible() && page->isEnabled() && version != nullptr &&
                   !version->windowText().empty();
        }));
        return *window_;
    }

    void expectChinese(const std::vector<Shown>& shown) const
    {
        for (const Shown& item : shown) {
            const QStringList english = rule_->englishWords(item.text);
            EXPECT_TRUE(english.isEmpty()) << item.where.toStdString() << " shows \"" << item.text.toStdString()
                                           << "\": " << english.join(QStringLiteral(", ")).toStdString()
                                           << " has no Chinese";
        }
    }

    TempDir temp_;
    std::unique_ptr<AppStartup> startup_;
    Translator chinese_;
    std::unique_ptr<ChineseRule> rule_;
    SimulatedHidBackend backend_;
    std::unique_ptr<CMainDlg> window_;
};

// The rule itself: it must catch what the window used to show.
TEST_F(ChineseInterface, RuleFindsEnglishBesideChinese)
{
    for (const char* english : {"version: v0105", "Stop record", "key down", "Group 0", "左键：Copy (Ctrl+C)"}) {
        EXPECT_FALSE(rule_->englishWords(QString::fromUtf8(english)).isEmpty()) << english;
    }
    for (const char* chinese : {"版本：v0105", "模式 1，800 DPI", "复制 (Ctrl+C)", "PageUp", "A", "125"}) {
        EXPECT_TRUE(rule_->englishWords(QString::fromUtf8(chinese)).isEmpty()) << chinese;
    }
}

TEST_F(ChineseInterface, MainWindowTrayMenusAndConfirmationAreChinese)
{
    CMainDlg& window = openConnectedWindow();
    // Buttons given a function key, a combination, a key and a macro: their tooltips name them.
    const FuncKeyListShape funcKeys;
    const CombKeyListShape combKeys;
    ASSERT_GT(funcKeys.length(), 0u);
    ASSERT_GT(combKeys.length(), 0u);
    const ButtonChoice choices[] = {
        FunctionKeyChoice{funcKeys.at(0)}, CombinationChoice{combKeys.at(0)}, SingleKeyChoice{VK_A},
        MacroChoice{L"宏一", 1, {MacroItem{VK_A, 0, 10, L"A"}, MacroItem{VK_A, 1, 10, L"A"}}}};
    auto* picture = window.findChildByName<CoordButtonImage>(L"img_keyboard");
    ASSERT_NE(picture, nullptr);
    int code = 0;
    for (const ButtonChoice& choice : choices) {
        CoordButtonItem button;
        ASSERT_TRUE(picture->findItem(code, button));
        const std::optional<AssignmentRecord> assignment = buildButtonAssignment(code, button.name, choice);
        ASSERT_TRUE(assignment.has_value());
        window.page().assignButton(*assignment);
        ++code;
    }

    std::vector<Shown> shown;
    collectTexts(window, shown);
    for (int button = 0; button < 8; ++button) {
        CoordButtonItem item;
        ASSERT_TRUE(picture->findItem(button, item));
        shown.push_back({QStringLiteral("button tooltip"), QString::fromStdWString(window.page().buttonTooltip(item))});
    }
    SShellNotifyIcon* tray = window.trayIcon();
    ASSERT_NE(tray, nullptr);
    shown.push_back({QStringLiteral("tray tooltip"), QString::fromStdWString(tray->tip())});
    const auto trayMenu = tray->loadTrayMenu();
    ASSERT_NE(trayMenu, nullptr);
    collectMenu(*trayMenu, QStringLiteral("tray menu"), shown);
    SMenuEx more;
    more.loadMenu(L"smenuex:menu_more");
    collectMenu(more, QStringLiteral("more menu"), shown);

    // The factory-restore question, cancelled.
    bool boxSeen = false;
    QTimer::singleShot(0, [&] { collectAndCancelMessageBox(shown, boxSeen); });
    SWindow* restore = window.findChildByName(L"btn_mouse_restore_factory");
    ASSERT_NE(restore, nullptr);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_TRUE(boxSeen);

    expectChinese(shown);
}

// Texts shown on paths the window tests do not walk (a failed save, an
// import refused) come from the same file: each of its Chinese texts is
// written in Chinese, or is an acronym or a format without words ("DPI").
TEST_F(ChineseInterface, EveryChineseTextIsWrittenInChinese)
{
    const QRegularExpression chineseCharacter(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    const QRegularExpression lowerCaseWord(QStringLiteral("[a-z]{2,}"));
    for (const auto& [context, source] : chinese_.keys()) {
        const QString text = chinese_.translate(source, context).value_or(QString());
        EXPECT_TRUE(text.contains(chineseCharacter) || !text.contains(lowerCaseWord))
            << "context \"" << context.toStdString() << "\": \"" << source.toStdString() << "\" is \""
            << text.toStdString() << "\"";
    }
}

// What the status line and the tray say in every state of the connection.
TEST_F(ChineseInterface, EveryConnectionStateIsChinese)
{
    const SApplication& app = *SApplication::instance();
    std::vector<Shown> shown;
    for (ConnectionStatus status :
         {ConnectionStatus::connected, ConnectionStatus::simulated, ConnectionStatus::reading,
          ConnectionStatus::notAnswering, ConnectionStatus::absent, ConnectionStatus::noPermission,
          ConnectionStatus::unopenable}) {
        const QString name = QString::fromWCharArray(connectionStatusStringName(status));
        const std::optional<QString> text = app.uiDefinitions().stringByName(name);
        ASSERT_TRUE(text.has_value()) << name.toStdString();
        shown.push_back({name, app.translate(*text, QStringLiteral("main"))});
    }
    for (const char* name : {"title", "tray_tip_mode", "note_hidden_in_tray"}) {
        const std::optional<QString> text = app.uiDefinitions().stringByName(QString::fromLatin1(name));
        ASSERT_TRUE(text.has_value()) << name;
        shown.push_back({QString::fromLatin1(name), app.translate(*text, QStringLiteral("main"))});
    }
    expectChinese(shown);
}

TEST_F(ChineseInterface, MacroEditorIsChineseWhileRecording)
{
    editortest::FakeBackends hooks;
    ProfileGroup profile;
    profile.macros.push_back(MacroGroup{});
    profile.macros[0].name = L"宏一";
    profile.macroSel = 0;
    const std::map<int, std::wstring> buttonNames{{5, L"DPI up"}, {6, L"DPI down"}};  // the editor keeps a reference
    MacroRecordDlg dialog(profile, buttonNames);
    ASSERT_TRUE(dialog.createWindow()) << dialog.layoutErrorText().toStdString();
    dialog.sendMessage(WM_INITDIALOG);
    dialog.resize(920, 600);
    dialog.show();
    QCoreApplication::processEvents();

    // A group added by the editor, chosen for recording; two keys recorded.
    SWindow* add = dialog.findChildByName(L"groupAdd");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(3, 3));
    SWindow* record = dialog.findChildByName(L"chk_macro_record");
    ASSERT_NE(record, nullptr);
    QTest::mouseClick(record, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(dialog.isRecording());
    editortest::press(VK_A);
    editortest::release(VK_A);
    QCoreApplication::processEvents();

    std::vector<Shown> shown;
    collectTexts(dialog, shown);
    ASSERT_EQ(profile.macros.size(), 2u);
    shown.push_back({QStringLiteral("added group"), QString::fromStdWString(profile.macros[1].name)});
    expectChinese(shown);
}

}  // namespace
