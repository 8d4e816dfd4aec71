#include "ui/MacroFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Importing a macro file runs on the UI thread, so its time is a freeze the
// user sees. The worst case for naming is a file whose groups all share one
// name that the library already holds: every group needs the next free
// "Same (n)". The time must grow in proportion to the groups.

namespace {

std::filesystem::path writeSameNameFile(int groups)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mousecfg-import-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const std::filesystem::path file = std::filesystem::path(pattern) / "same.xml";
    std::ofstream out(file);
    out << "<macro>\n";
    for (int g = 0; g < groups; ++g)
        out << "<group name=\"Same\"><item code=\"65\" delay=\"10\"/></group>\n";
    out << "</macro>\n";
    return file;
}

void BM_ImportGroupsOfOneName(benchmark::State& state)
{
    const int groups = static_cast<int>(state.range(0));
    const std::filesystem::path file = writeSameNameFile(groups);
    const std::vector<MacroGroup> library{MacroGroup{L"Same", {}}};
    for (auto _ : state) {
        std::vector<MacroGroup> imported;
        std::string reason;
        if (readMacroFile(file, imported, &reason) != MacroFileResult::Ok) {
            state.SkipWithError(("the file did not read: " + reason).c_str());
            break;
        }
        std::vector<MacroGroup> joined = library;
        appendImportedGroups(joined, imported);
        benchmark::DoNotOptimize(joined.data());
    }
    state.SetComplexityN(groups);
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_ImportGroupsOfOneName)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

// Naming alone, without the file.
void BM_NameGroupsOfOneName(benchmark::State& state)
{
    const std::vector<MacroGroup> imported(static_cast<std::size_t>(state.range(0)), MacroGroup{L"Same", {}});
    for (auto _ : state) {
        std::vector<MacroGroup> library{MacroGroup{L"Same", {}}};
        appendImportedGroups(library, imported);
        benchmark::DoNotOptimize(library.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NameGroupsOfOneName)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
