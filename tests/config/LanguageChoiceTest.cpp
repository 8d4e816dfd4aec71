/*
 * Tests how the interface language is chosen and how the user's settings file is read.
 * `languageNamedBy` turns one code into a language, or none when it names none. `localeLanguage`
 * decides from the three locale variables. `chooseLanguage` weighs the user's setting, the code
 * stored in config.xml and the locale, and reports which source decided and any code it did not
 * know. `loadUserSettings` reads the language from settings.xml, falls back to an empty language
 * and names the path on stderr when the file is bad.
 */
#include "config/LanguageChoice.h"
#include "config/UserSettings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Short aliases keep each table row below on one line.
constexpr auto kChinese = InterfaceLanguage::chinese;
constexpr auto kEnglish = InterfaceLanguage::english;

// One code and the language it must name, with `std::nullopt` where it names none; `name` becomes
// the test's name.
struct CodeRow {
    const char* name;
    const wchar_t* code;
    std::optional<InterfaceLanguage> language;
};

// GoogleTest prints a parameter with this on failure, so the row's name is shown in place of its
// raw bytes.
void PrintTo(const CodeRow& row, std::ostream* out) { *out << row.name; }

class LanguageCodes : public testing::TestWithParam<CodeRow> {};

TEST_P(LanguageCodes, NameTheirLanguage)
{
    // Both sides are optionals, so a row expecting `std::nullopt` passes only when the code names
    // nothing.
    EXPECT_EQ(languageNamedBy(GetParam().code), GetParam().language);
}

// "cn" and "en" are what stored config.xml files hold; locale names are what users type.
INSTANTIATE_TEST_SUITE_P(Codes, LanguageCodes,
                         testing::Values(CodeRow{"cn", L"cn", kChinese}, CodeRow{"en", L"en", kEnglish},
                                         CodeRow{"zh", L"zh", kChinese},
                                         CodeRow{"zh_locale", L"zh_CN.UTF-8", kChinese},
                                         CodeRow{"zh_traditional", L"zh_TW", kChinese},
                                         CodeRow{"zh_tag", L"zh-CN", kChinese},
                                         CodeRow{"zh_modifier", L"zh_CN.UTF-8@stroke", kChinese},
                                         CodeRow{"en_locale", L"en_GB.UTF-8", kEnglish},
                                         CodeRow{"c_locale", L"C", kEnglish}, CodeRow{"posix", L"POSIX", kEnglish},
                                         CodeRow{"capitals", L"CN", std::nullopt},
                                         CodeRow{"trailing_space", L"cn ", std::nullopt},
                                         CodeRow{"cn_prefix", L"cn_zh", std::nullopt},
                                         CodeRow{"longer_language", L"zho", std::nullopt},
                                         CodeRow{"other_language", L"fr_FR.UTF-8", std::nullopt},
                                         CodeRow{"empty", L"", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three `LocaleEnvironment` fields are, in the order the rows use them, LC_ALL, LC_MESSAGES
// and LANG; an empty string stands for an unset variable.
struct LocaleRow {
    const char* name;
    LocaleEnvironment locale;
    InterfaceLanguage language;
};

void PrintTo(const LocaleRow& row, std::ostream* out) { *out << row.name; }

class Locales : public testing::TestWithParam<LocaleRow> {};

TEST_P(Locales, DecideAsTheCLibraryDoes)
{
    EXPECT_EQ(localeLanguage(GetParam().locale), GetParam().language);
}

// The first non-empty variable decides even when it names no language: LC_ALL "C" over LANG
// "zh_CN.UTF-8" gives English. With nothing set, or with a language other than Chinese, the result
// is English.
INSTANTIATE_TEST_SUITE_P(
    Environments, Locales,
    testing::Values(LocaleRow{"nothing_set", {}, kEnglish},
                    LocaleRow{"lang_chinese", {"", "", "zh_CN.UTF-8"}, kChinese},
                    LocaleRow{"lang_other", {"", "", "de_DE.UTF-8"}, kEnglish},
                    LocaleRow{"lc_messages_over_lang", {"", "zh_CN.UTF-8", "en_US.UTF-8"}, kChinese},
                    LocaleRow{"lc_all_over_everything", {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8"}, kEnglish},
                    LocaleRow{"lc_all_c_over_chinese_lang", {"C", "", "zh_CN.UTF-8"}, kEnglish},
                    LocaleRow{"lc_all_chinese", {"zh_TW.UTF-8", "", "C.UTF-8"}, kChinese}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty `user` or `config` means that setting is absent. `unknownCode` is the code that named no
// language, or empty when every code was known.
struct ChoiceRow {
    const char* name;
    const wchar_t* user;    // the user's settings.xml
    const wchar_t* config;  // config.xml
    const char* lang;       // $LANG
    InterfaceLanguage language;
    LanguageSource source;
    const wchar_t* unknownCode;
};

void PrintTo(const ChoiceRow& row, std::ostream* out) { *out << row.name; }

class Choices : public testing::TestWithParam<ChoiceRow> {};

TEST_P(Choices, UserSettingThenConfigThenLocale)
{
    const ChoiceRow& row = GetParam();
    // Only LANG is filled in, so the locale step here always rests on `row.lang`.
    const LanguageChoice choice = chooseLanguage(row.user, row.config, LocaleEnvironment{"", "", row.lang});
    EXPECT_EQ(choice.language, row.language);
    EXPECT_EQ(choice.source, row.source);
    EXPECT_EQ(choice.unknownCode, row.unknownCode);
}

// A non-empty user setting wins over config.xml, and config.xml wins over the locale. A code that
// names nothing does not fall through to the next source: it still decides, as English.
INSTANTIATE_TEST_SUITE_P(
    Settings, Choices,
    testing::Values(
        ChoiceRow{"locale_when_nothing_named", L"", L"", "zh_CN.UTF-8", kChinese, LanguageSource::locale, L""},
        ChoiceRow{"stored_cn_over_english_locale", L"", L"cn", "en_US.UTF-8", kChinese, LanguageSource::deviceConfig,
                  L""},
        ChoiceRow{"stored_en_over_chinese_locale", L"", L"en", "zh_CN.UTF-8", kEnglish, LanguageSource::deviceConfig,
                  L""},
        ChoiceRow{"user_over_config", L"en", L"cn", "zh_CN.UTF-8", kEnglish, LanguageSource::userSettings, L""},
        ChoiceRow{"user_locale_name", L"zh_CN", L"", "C.UTF-8", kChinese, LanguageSource::userSettings, L""},
        // An unknown code still decides, as English, as it always did; it is reported.
        ChoiceRow{"unknown_config_code", L"", L"CN", "zh_CN.UTF-8", kEnglish, LanguageSource::deviceConfig, L"CN"},
        ChoiceRow{"unknown_user_code", L"fr", L"cn", "zh_CN.UTF-8", kEnglish, LanguageSource::userSettings, L"fr"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh directory. `load` writes the given bytes as settings.xml there, then
// reads the settings back from that directory.
class UserSettingsFile : public testing::Test {
protected:
    UserSettings load(std::string_view contents)
    {
        writeFile(temp_ / kUserSettingsFileName, contents);
        return loadUserSettings(temp_.path());
    }
    TempDir temp_;
};

TEST_F(UserSettingsFile, GivesTheLanguageAndIgnoresWhatAUserMayNotChange)
{
    // Other attributes and child elements do not stop the language from being read. Character
    // references are expanded, so "&#x7A;h_CN" gives "zh_CN". An element without `language` gives
    // an empty string.
    EXPECT_EQ(load(R"(<settings language="cn" vid="FFFF"><usb vid="1"/></settings>)").language, L"cn");
    EXPECT_EQ(load(R"(<settings language="&#x7A;h_CN"/>)").language, L"zh_CN");
    EXPECT_EQ(load("<settings/>").language, L"");
}

// Nothing is written first, so this reads a file that does not exist; a missing file must not
// print anything.
TEST_F(UserSettingsFile, MissingFileGivesDefaultsWithoutAWord)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadUserSettings(temp_.path()).language, L"");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

struct BadFileRow {
    const char* name;
    const char* contents;
    const char* told;  // a part of the stderr line
};

void PrintTo(const BadFileRow& row, std::ostream* out) { *out << row.name; }

// Combines the fixture with a parameter, so `load` and `temp_` can be used with table rows.
class BadUserSettingsFiles : public UserSettingsFile, public testing::WithParamInterface<BadFileRow> {};

TEST_P(BadUserSettingsFiles, AreToldWithTheirPathAndGiveDefaults)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(GetParam().contents).language, L"");
    const std::string told = testing::internal::GetCapturedStderr();
    // The message must hold both the full path of the file and the reason it was refused.
    EXPECT_NE(told.find((temp_ / kUserSettingsFileName).string()), std::string::npos) << told;
    EXPECT_NE(told.find(GetParam().told), std::string::npos) << told;
}

// Rows cover a parse error (located by line), a well-formed file whose top element is not
// `settings`, and an empty file.
INSTANTIATE_TEST_SUITE_P(
    Files, BadUserSettingsFiles,
    testing::Values(BadFileRow{"not_well_formed", "<settings language=\"cn\">", "line 1"},
                    BadFileRow{"another_file", R"(<local language="cn"/>)", "top element must be <settings>"},
                    BadFileRow{"empty", "", "document element"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
