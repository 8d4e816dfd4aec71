// A user's settings.xml as they might have written it.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "FuzzTarget.h"

#include "config/LanguageChoice.h"
#include "config/UserSettings.h"

FUZZ_TARGET(user_settings)
{
    writeScratchFile(fuzzScratchDirectory() / kUserSettingsFileName, fuzzText(data, size));
    const UserSettings first = loadUserSettings(fuzzScratchDirectory());
    fuzzRequire(loadUserSettings(fuzzScratchDirectory()).language == first.language, "loading is repeatable");

    // Whatever the file says, the user's setting decides exactly when it
    // names something, and a text that names no language is kept for the
    // message that tells it.
    const LanguageChoice choice = chooseLanguage(first.language, L"cn", LocaleEnvironment{});
    fuzzRequire((choice.source == LanguageSource::userSettings) == !first.language.empty(),
                "a setting decides when it names something");
    fuzzRequire(choice.unknownCode.empty() == (first.language.empty() || languageNamedBy(first.language).has_value()),
                "an unknown code is kept, a known one is not");
}
