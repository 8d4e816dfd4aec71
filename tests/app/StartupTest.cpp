/*
 * Checks AppStartup::prepare against application directories built by makeAppDirectory: which
 * translation it installs from the device config, the user's settings file and $LANG, whether Qt's
 * own texts follow and are removed again when the start-up object ends, and how errors name the
 * file or folder at fault. Further tests check what prepare leaves in global state, namely loaded
 * configuration values, registered widget classes and named ids, the application palette and the
 * profile stores' directory. The last test shows that runMainWindow returns an error when the
 * package index lacks the main layout.
 */
#include "app/Startup.h"

#include "AppFixture.h"
#include "config/ProfileStore.h"
#include "toolkit/SApplication.h"
#include "toolkit/UiDefinitions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPalette>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

namespace {

struct InstalledTranslationCase {
    const char* name;
    const char* configLanguage;  // config.xml's "local"."language"
    const char* userSettings;    // the user's settings.xml, or null for none
    const char* lang;            // $LANG
    // The name of the translation expected to be installed, compared with installedTranslation().
    const wchar_t* translation;
    const char* exitText;  // the tray menu's "Exit" as translated
};

// Test output names the row, not its bytes.
void PrintTo(const InstalledTranslationCase& row, std::ostream* out) { *out << row.name; }

class StartupTranslationTest : public testing::TestWithParam<InstalledTranslationCase> {};

// Installed: the user's settings file is read from the profile directory, not beside config.xml.
TEST_P(StartupTranslationTest, InstallsTheChosenTranslation)
{
    const InstalledTranslationCase& row = GetParam();
    TempDir temp;
    const auto directory = makeAppDirectory(temp, row.configLanguage);
    const auto profiles = temp.path() / "profiles";
    std::filesystem::create_directories(profiles);
    if (row.userSettings != nullptr) {
        // A conflicting French settings file also sits beside config.xml, so the expected language
        // shows which of the two was read.
        std::ofstream(profiles / "settings.xml") << row.userSettings;
        std::ofstream(directory / "settings.xml") << R"(<settings language="fr"/>)";
    }
    AppStartup startup(AppDirectories{directory, profiles, true}, LocaleEnvironment{"", "", row.lang});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    EXPECT_EQ(startup.installedTranslation(), row.translation);
    // Looks up the tray's "Exit" through the application's translator in the "tray" context,
    // proving the translation is active and not only chosen.
    EXPECT_EQ(SApplication::instance()->translate(QStringLiteral("Exit"), QStringLiteral("tray")),
              QString::fromUtf8(row.exitText));
}

// A stored config language wins over the locale; with none stored the locale decides, English when
// it is unset; the user's settings outrank the config.
const InstalledTranslationCase kInstalled[] = {
    {"stored_cn", "cn", nullptr, "C.UTF-8", L"lang_cn", "退出"},
    {"stored_en_over_chinese_locale", "en", nullptr, "zh_CN.UTF-8", L"lang_en", "Exit"},
    {"chinese_locale", "", nullptr, "zh_CN.UTF-8", L"lang_cn", "退出"},
    {"english_locale", "", nullptr, "en_US.UTF-8", L"lang_en", "Exit"},
    {"no_locale", "", nullptr, "", L"lang_en", "Exit"},
    {"user_chinese", "", R"(<settings language="cn"/>)", "C.UTF-8", L"lang_cn", "退出"},
    {"user_english_over_config", "cn", R"(<settings language="en"/>)", "zh_CN.UTF-8", L"lang_en", "Exit"},
};

INSTANTIATE_TEST_SUITE_P(Languages, StartupTranslationTest, testing::ValuesIn(kInstalled),
                         [](const testing::TestParamInfo<InstalledTranslationCase>& info) { return info.param.name; });

// What Qt draws itself (the file chooser's buttons) speaks Chinese too, where
// the system has Qt's translations (Debian's qt6-translations-l10n).
TEST(StartupLanguageTest, ChineseAlsoTranslatesQtsOwnTexts)
{
    // Skips rather than fails where Qt's Chinese catalogue is absent from Qt's translations path.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"))) {
        GTEST_SKIP() << "Qt's own translations are not installed";
    }
    // Taken before start-up, with whatever translators the process already has, so the check at
    // the end compares against the same state.
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    {
        TempDir temp;
        const auto directory = makeAppDirectory(temp, "cn");
        AppStartup startup(AppDirectories{directory, directory, false}, LocaleEnvironment{});
        ASSERT_TRUE(startup.prepare()) << startup.error();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
    // The start-up object lives only in the block above; once it is destroyed, Qt's text must be
    // what it was before.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), before) << "removed with the start-up";
}

TEST(StartupLanguageTest, UnknownLanguageIsToldWithTheFileThatNamesIt)
{
    TempDir temp;
    // Upper-case "CN" is not a known language, unlike the lower-case "cn" of the rows above.
    const auto directory = makeAppDirectory(temp, "CN");
    // Capture must begin before prepare so its report to stderr is collected.
    testing::internal::CaptureStderr();
    AppStartup startup(AppDirectories{directory, directory, false}, LocaleEnvironment{"", "", "zh_CN.UTF-8"});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(startup.installedTranslation(), L"lang_en");
    // The unknown stored value still counts as the device config's choice; the Chinese locale is
    // not used as a fallback.
    EXPECT_EQ(startup.languageChoice().source, LanguageSource::deviceConfig) << "the locale does not decide";
    EXPECT_NE(told.find((directory / "config.xml").string()), std::string::npos) << told;
    EXPECT_NE(told.find("\"CN\""), std::string::npos) << told;
}

class StartupTest : public testing::Test {
protected:
    TempDir temp_;
};

TEST_F(StartupTest, ConfigurationIsLoadedBeforeAnyOtherValueOfItsChannel)
{
    // The extra text adds attributes to the generated device config; pid "5678" is expected back
    // as 0x5678, so it is read as hexadecimal even without a prefix.
    const auto directory = makeAppDirectory(temp_, "en", "vid=\"0x1234\" pid=\"5678\" interface=\"2\" subdevice=\"-1\"");
    AppStartup startup(AppDirectories{directory, directory, false});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    // A value made later (as the device logic and the pages make theirs) starts with the loaded data.
    const UsbInfoShape later;
    ASSERT_NE(later.tryAt(-1), nullptr);
    EXPECT_EQ(*later.tryAt(-1), (UsbInfo{0x1234, 0x5678, 2, -1}));
    const FuncKeyListShape keys;
    // The generated config holds one function key, named Mute.
    ASSERT_EQ(keys.length(), 1u);
    EXPECT_EQ(keys.at(0).name, L"Mute");
}

TEST_F(StartupTest, RegistersTheWidgetClassesAndNamedIds)
{
    const auto directory = makeAppDirectory(temp_, "en");
    AppStartup startup(AppDirectories{directory, directory, false});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    const SApplication& app = *SApplication::instance();
    for (const wchar_t* tag : {L"shellnotifyicon", L"cbimg", L"page2", L"tabctrl2", L"anmimg", L"editex", L"stimage",
                               L"radioex", L"checkex", L"imgbtn", L"text"}) {
        EXPECT_TRUE(app.isWindowClassRegistered(tag)) << QString::fromWCharArray(tag).toStdString();
    }
    // Expects the ids the package assigns to these names, and a non-empty string for id 1.
    EXPECT_EQ(app.namedIds().idOf(L"btn_more"), 65537);
    EXPECT_EQ(app.namedIds().idOf(L"version"), 65676);
    EXPECT_FALSE(app.namedString(1).empty());
}

// Tooltips, menus and file choosers, which Qt draws itself, take the package's colours.
TEST_F(StartupTest, GivesWhatQtDrawsThePackageColours)
{
    const auto directory = makeAppDirectory(temp_, "en");
    AppStartup startup(AppDirectories{directory, directory, false});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    const UiDefinitions& definitions = SApplication::instance()->uiDefinitions();
    EXPECT_EQ(QApplication::palette().color(QPalette::ToolTipBase),
              definitions.colorByName(QStringLiteral("panel_high")).value_or(Qt::transparent));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              definitions.colorByName(QStringLiteral("bg")).value_or(Qt::transparent));
}

TEST_F(StartupTest, ProfileStoresLiveInTheProfileDirectory)
{
    const auto directory = makeAppDirectory(temp_, "en");
    const auto profiles = temp_.path() / "profiles";
    // The profile folder does not exist yet; prepare is expected to create it.
    AppStartup startup(AppDirectories{directory, profiles, true});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    EXPECT_TRUE(std::filesystem::is_directory(profiles));
    EXPECT_EQ(mouseProfileStore().directory, profiles);
    EXPECT_EQ(keyboardProfileStore().directory, profiles);
    // A save after start-up writes the profile file there.
    ASSERT_TRUE(saveProfileStore(mouseProfileStore()));
    EXPECT_TRUE(std::filesystem::is_regular_file(profiles / "msprofile.xml"));
}

TEST_F(StartupTest, MissingPackageIndexIsReportedWithItsPlace)
{
    const auto directory = temp_.path() / "empty";
    // The package folder exists but is empty; the error must name both the missing index file and
    // the folder it was sought in.
    std::filesystem::create_directories(directory / "uires");
    AppStartup startup(AppDirectories{directory, directory, false});
    EXPECT_FALSE(startup.prepare());
    EXPECT_NE(startup.error().find("uires.idx"), std::string::npos) << startup.error();
    EXPECT_NE(startup.error().find((directory / "uires").string()), std::string::npos) << startup.error();
}

TEST_F(StartupTest, MissingMainLayoutEndsWithAnErrorInsteadOfAWindow)
{
    // A package whose index lacks the main layout.
    const auto directory = temp_.path() / "app";
    const auto package = directory / "uires";
    std::filesystem::create_directories(directory);
    // Starts from the real package in the source tree so only the one missing entry differs.
    std::filesystem::copy(std::filesystem::path(MOUSECFG_SOURCE_DIR) / "uires", package,
                          std::filesystem::copy_options::recursive);
    std::ifstream in(package / "uires.idx");
    std::string index;
    for (std::string line; std::getline(in, line);) {
        // Every line mentioning XML_MAINWND is dropped; the rest is kept with its newline.
        if (line.find("XML_MAINWND") == std::string::npos) {
            index += line + "\n";
        }
    }
    // Closed before the same file is reopened for writing below.
    in.close();
    std::ofstream(package / "uires.idx") << index;

    AppStartup startup(AppDirectories{directory, directory, false});
    ASSERT_TRUE(startup.prepare()) << startup.error();
    // prepare still succeeds; the failure only shows when the main window is built, which returns
    // 1 and names the missing layout.
    EXPECT_EQ(startup.runMainWindow(CMainDlg::Options{}), 1);
    EXPECT_NE(startup.error().find("LAYOUT:XML_MAINWND"), std::string::npos) << startup.error();
}

}  // namespace
