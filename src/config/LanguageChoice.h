#pragma once

#include <optional>
#include <string>
#include <string_view>

// The languages the resource package translates the interface into.
enum class InterfaceLanguage { english, chinese };

// Which setting decided the language.
enum class LanguageSource { userSettings, deviceConfig, locale };

// The locale variables that name the language of messages, each empty when
// unset.
struct LocaleEnvironment {
    std::string lcAll;       // $LC_ALL
    std::string lcMessages;  // $LC_MESSAGES
    std::string lang;        // $LANG
};

LocaleEnvironment currentLocaleEnvironment();

// The language a setting names: "cn" (config.xml's code for Chinese) or a
// locale name whose language part is "zh" ("zh", "zh_CN.UTF-8", "zh_TW")
// names Chinese; "en", a locale name whose language part is "en", "C" and
// "POSIX" name English. None for any other text, case included ("CN" is
// not a code).
std::optional<InterfaceLanguage> languageNamedBy(std::wstring_view code);

// The language of the locale's messages: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty decides, as the C library decides;
// Chinese when its language part is "zh", English for every other locale
// and when none is set.
InterfaceLanguage localeLanguage(const LocaleEnvironment& locale);

struct LanguageChoice {
    InterfaceLanguage language = InterfaceLanguage::english;
    LanguageSource source = LanguageSource::locale;
    // The deciding setting's text when it names no known language; the
    // interface is then English, as such a setting always gave.
    std::wstring unknownCode;
};

// The user's own setting first, then config.xml's, then the locale. An
// empty setting names no language and leaves the choice to the next.
LanguageChoice chooseLanguage(std::wstring_view userSetting, std::wstring_view configSetting,
                              const LocaleEnvironment& locale);
