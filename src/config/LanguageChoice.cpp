/*
 * Decides the interface language from the user's setting, then the device config's setting, then
 * the locale variables. chooseLanguage takes the first non-empty setting and asks languageNamedBy
 * for it. Only when both settings are empty does localeLanguage look at LC_ALL, LC_MESSAGES and
 * LANG.
 */
#include "config/LanguageChoice.h"

#include <cstdlib>

namespace {

std::string environmentValue(const char* name)
{
    // An unset variable gives the same empty string as one set to nothing.
    const char* value = std::getenv(name);
    return value != nullptr ? value : std::string();
}

// "zh" of "zh_CN.UTF-8@stroke" (language[_territory][.codeset][@modifier]) or of
// the language tag "zh-CN".
std::wstring_view languagePartOf(std::wstring_view name)
{
    // A name with none of these separators, such as "en", is its own language part.
    const std::size_t end = name.find_first_of(L"_.@-");
    return end == std::wstring_view::npos ? name : name.substr(0, end);
}

}  // namespace

LocaleEnvironment currentLocaleEnvironment()
{
    return LocaleEnvironment{environmentValue("LC_ALL"), environmentValue("LC_MESSAGES"), environmentValue("LANG")};
}

std::optional<InterfaceLanguage> languageNamedBy(std::wstring_view code)
{
    // "cn" is matched whole before the language part is taken, so "cn_X" names nothing.
    if (code == L"cn") {
        return InterfaceLanguage::chinese;
    }
    if (code == L"C" || code == L"POSIX") {
        return InterfaceLanguage::english;
    }
    const std::wstring_view language = languagePartOf(code);
    if (language == L"zh") {
        return InterfaceLanguage::chinese;
    }
    if (language == L"en") {
        return InterfaceLanguage::english;
    }
    return std::nullopt;
}

InterfaceLanguage localeLanguage(const LocaleEnvironment& locale)
{
    for (const std::string* value : {&locale.lcAll, &locale.lcMessages, &locale.lang}) {
        if (!value->empty()) {
            // Each byte becomes one wide character, which is enough to compare the ASCII language
            // part.
            const std::wstring name(value->begin(), value->end());
            return languagePartOf(name) == L"zh" ? InterfaceLanguage::chinese : InterfaceLanguage::english;
        }
    }
    return InterfaceLanguage::english;
}

LanguageChoice chooseLanguage(std::wstring_view userSetting, std::wstring_view configSetting,
                              const LocaleEnvironment& locale)
{
    for (const auto& [setting, source] : {std::pair{userSetting, LanguageSource::userSettings},
                                          std::pair{configSetting, LanguageSource::deviceConfig}}) {
        if (setting.empty()) {
            continue;
        }
        if (const std::optional<InterfaceLanguage> named = languageNamedBy(setting)) {
            return LanguageChoice{*named, source, {}};
        }
        // A non-empty setting decides even when unknown: a user "fr" with a config "cn" gives
        // English from userSettings with unknownCode "fr", and config.xml is never consulted.
        return LanguageChoice{InterfaceLanguage::english, source, std::wstring(setting)};
    }
    return LanguageChoice{localeLanguage(locale), LanguageSource::locale, {}};
}
