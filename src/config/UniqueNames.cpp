#include "config/UniqueNames.h"

std::wstring UniqueNames::claim(const std::wstring& name)
{
    if (taken_.insert(name).second)
        return name;
    // Names are only ever added, so every suffix below the one reached is still taken.
    unsigned long long& suffix = nextSuffix_.try_emplace(name, 2).first->second;
    for (;; ++suffix) {
        std::wstring candidate = name + L" (" + std::to_wstring(suffix) + L")";
        if (taken_.insert(candidate).second) {
            ++suffix;
            return candidate;
        }
    }
}
