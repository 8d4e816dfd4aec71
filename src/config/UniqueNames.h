#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

// Hands out names no earlier name bears: `name` itself when free, otherwise
// the first free of "name (2)", "name (3)", ... . The taken names are a set
// built once, and each name remembers the suffix it reached, so giving out
// n names costs time in proportion to n even when all of them are the same.
class UniqueNames {
public:
    // Marks a name as taken without handing it out.
    void markTaken(const std::wstring& name) { taken_.insert(name); }

    // A free name for `name`, from now on taken.
    std::wstring claim(const std::wstring& name);

private:
    std::unordered_set<std::wstring> taken_;
    std::unordered_map<std::wstring, unsigned long long> nextSuffix_;
};
