// The program's language as a user's desktop chooses it: the locale of its
// environment, unless the user's settings file names another. The packaged
// config.xml names none.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "MousecfgProcess.h"

namespace {

struct LanguageRow {
    const char* name;
    const char* lang;          // $LANG
    const char* userSettings;  // settings.xml beside the profile files, or null
    const char* version;       // the version line, as the window says it
    const char* status;        // the status line
};

void PrintTo(const LanguageRow& row, std::ostream* out) { *out << row.name; }

class ProgramLanguage : public testing::TestWithParam<LanguageRow> {};

TEST_P(ProgramLanguage, FollowsTheLocaleUnlessTheUserChose)
{
    const LanguageRow& row = GetParam();
    MousecfgProcess program;
    program.setEnvironment("LANG", row.lang);
    if (row.userSettings != nullptr) {
        // A portable copy keeps the user's files beside the executable.
        std::ofstream(program.directory() / "settings.xml") << row.userSettings;
    }
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.waitForText("statever", row.version)) << program.output();
    EXPECT_TRUE(program.waitForText("text_connection", row.status)) << program.output();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ProgramLanguage,
    testing::Values(LanguageRow{"chinese_locale", "zh_CN.UTF-8", nullptr, "版本：v0105",
                                "模拟鼠标已连接（以 --simulate 启动）"},
                    LanguageRow{"user_chose_english", "zh_CN.UTF-8", R"(<settings language="en"/>)", "version: v0105",
                                "Simulated mouse connected (started with --simulate)"},
                    LanguageRow{"user_chose_chinese", "C.UTF-8", R"(<settings language="cn"/>)", "版本：v0105",
                                "模拟鼠标已连接（以 --simulate 启动）"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
