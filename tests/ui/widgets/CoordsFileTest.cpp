/*
 * Tests the coordinate file reader in three layers: parseCoordRect turns comma-separated text into
 * a rectangle, readCoordItems turns the element children of a positions root into items keyed by
 * id, and loadCoordsFile checks and opens a file before handing its document to that reader.
 * Rectangle cases and hostile-file cases are table-driven, each named by its label. The
 * LoadCoordsFile fixture gives each test its own temporary folder and removes it afterwards.
 */
#include "ui/widgets/CoordsFile.h"

#include "config/ProgramName.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RectCase {
    const char* label;
    const wchar_t* text;
    // Expected is left, top, left plus width, top plus height: "10,20,30,40" gives {10, 20, 10+30,
    // 20+40} = {10, 20, 40, 60}.
    CoordRect expected;
};

class ParseCoordRect : public testing::TestWithParam<RectCase> {};

TEST_P(ParseCoordRect, ReadsLeftTopWidthHeight)
{
    EXPECT_EQ(parseCoordRect(GetParam().text), GetParam().expected);
}

// Parsing stops at the first field that fails, and unread fields count as zero, so "1;2;3;4" reads
// only 1 and gives {1, 0, 1, 0}. A huge field clamps to 2147483647, but adding the width is not
// clamped: 2147483647 + 1 wraps to the int minimum, which is written as -2147483647 - 1 so the
// literal stays an int.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCoordRect,
    testing::Values(
        RectCase{"Plain", L"10,20,30,40", {10, 20, 40, 60}},
        RectCase{"SpacesRemovedFirst", L" 1 0 , 2 0,3 0 ,4 0 ", {10, 20, 40, 60}},
        RectCase{"NegativeOrigin", L"-5,-6,10,12", {-5, -6, 5, 6}},
        RectCase{"ExplicitPlus", L"+3,+4,+5,+6", {3, 4, 8, 10}},
        RectCase{"TwoFieldsLeaveSizeZero", L"7,8", {7, 8, 7, 8}},
        RectCase{"StopsAtFirstMismatch", L"1,2,x,4", {1, 2, 1, 2}},
        RectCase{"WrongSeparatorStops", L"1;2;3;4", {1, 0, 1, 0}},
        RectCase{"Empty", L"", {0, 0, 0, 0}},
        RectCase{"NotANumber", L"abc", {0, 0, 0, 0}},
        RectCase{"TrailingTextIgnored", L"1,2,3,4,5junk", {1, 2, 4, 6}},
        RectCase{"HugeValueSaturates", L"0,0,99999999999,1", {0, 0, 2147483647, 1}},
        RectCase{"SumWrapsInsteadOfOverflowing", L"2147483647,0,1,0", {2147483647, 0, -2147483647 - 1, 0}}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.label); });

// A parse failure is recorded as a test failure, yet the reader still runs on the empty document.
CoordButtonItems itemsOf(const char* xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml));
    return readCoordItems(document);
}

TEST(ReadCoordItems, AbsentAttributesTakeDefaults)
{
    const CoordButtonItems items = itemsOf("<positions><item/></positions>");
    ASSERT_EQ(items.size(), 1u);
    // An item without an id attribute is keyed -1 and equals a default-constructed item.
    const CoordButtonItem& item = items.at(-1);
    EXPECT_EQ(item, CoordButtonItem{});
    EXPECT_EQ(item.index, -1);
    EXPECT_EQ(item.rect, (CoordRect{0, 0, 0, 0}));
}

TEST(ReadCoordItems, ReadsEveryAttributeOfAnyElementName)
{
    const CoordButtonItems items = itemsOf(
        "<positions>"
        "<button id='3' value='-7' index='2' name='Wheel \xE6\xBB\x9A\xE8\xBD\xAE' bground='4278190335'"
        " fground='16777215' rect='5,6,7,8'/>"
        "<anything id='1'/>"
        "</positions>");
    ASSERT_EQ(items.size(), 2u);
    const CoordButtonItem& item = items.at(3);
    EXPECT_EQ(item.value, -7);
    EXPECT_EQ(item.index, 2);
    EXPECT_EQ(item.name, L"Wheel \u6EDA\u8F6E");
    EXPECT_EQ(item.bground, 0xFF0000FFu);
    EXPECT_EQ(item.fground, 0x00FFFFFFu);
    EXPECT_EQ(item.rect, (CoordRect{5, 6, 12, 14}));
    EXPECT_FALSE(item.selected || item.hover || item.marked);
    EXPECT_TRUE(items.contains(1));
}

TEST(ReadCoordItems, LaterDuplicateIdReplacesEarlier)
{
    const CoordButtonItems items = itemsOf(
        "<positions><a id='4' name='first' rect='0,0,1,1'/><b id='4' name='second'/></positions>");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at(4).name, L"second");
    // A duplicate id replaces the whole earlier item rather than merging, so the missing rect
    // falls back to zero.
    EXPECT_EQ(items.at(4).rect, (CoordRect{}));
}

TEST(ReadCoordItems, ItemsAreOrderedById)
{
    const CoordButtonItems items =
        itemsOf("<positions><a id='9'/><a id='-2'/><a id='5'/></positions>");
    std::vector<std::int32_t> ids;
    // Iteration yields ids in ascending order regardless of document order.
    for (const auto& [id, item] : items)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-2, 5, 9}));
}

TEST(ReadCoordItems, OnlyElementChildrenOfPositionsCount)
{
    EXPECT_TRUE(itemsOf("<other><a id='1'/></other>").empty());
    EXPECT_EQ(itemsOf("<positions>text<!-- c --><a id='1'/></positions>").size(), 1u);
    // Only direct children count: group becomes an item with the default id -1, and the nested
    // element is never read.
    const CoordButtonItems nested = itemsOf("<positions><group><a id='1'/></group></positions>");
    EXPECT_TRUE(nested.contains(-1));
    EXPECT_FALSE(nested.contains(1));
}

class LoadCoordsFile : public testing::Test {
protected:
    std::filesystem::path write(const std::string& contents)
    {
        const std::filesystem::path path = directory / "coords.xml";
        // Binary mode writes the bytes unchanged, which the UTF-16 and invalid-UTF-8 tests rely
        // on.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    void SetUp() override
    {
        // Process id plus test name keeps concurrent runs and separate tests from sharing a
        // folder.
        directory = std::filesystem::temp_directory_path()
            / ("coords-test-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::filesystem::path directory;
};

struct HostileCoords {
    const char* label;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
};

class HostileCoordsFiles : public LoadCoordsFile, public testing::WithParamInterface<HostileCoords> {};

// The picture comes up without buttons at once, whatever stands at the
// path, and stderr says which file and why.
TEST_P(HostileCoordsFiles, GiveNoItemsAndSayWhy)
{
    const std::filesystem::path path = directory / "coords.xml";
    GetParam().make(path);
    // Capture starts before the load so the one diagnostic line it prints can be compared exactly.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadCoordsFile(path).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              programName() + ": cannot read " + path.string() + ": " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileCoordsFiles,
    testing::Values(
        HostileCoords{"Missing", [](const std::filesystem::path&) {}, "the file is missing"},
        HostileCoords{"Fifo", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                      "is a FIFO, not a regular file"},
        HostileCoords{"LinkToDevZero",
                      [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
                      "is a device, not a regular file"},
        HostileCoords{"Folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
                      "is a folder, not a regular file"},
        HostileCoords{"OverLimit",
                      [](const std::filesystem::path& path) {
                          std::ofstream(path) << "<positions/>";
                          // The file grows to 32 << 20 plus 1 = 33554433 bytes, one byte past the
                          // limit, padded with zeros after the short content.
                          std::filesystem::resize_file(path, (std::uintmax_t{32} << 20) + 1);
                      },
                      "is larger than the limit of 32 MiB"}),
    [](const testing::TestParamInfo<HostileCoords>& info) { return std::string(info.param.label); });

TEST_F(LoadCoordsFile, NamesThatAreNotUtf8AreKeptWhole)
{
    // A lone 0xE9 byte is not valid UTF-8; it becomes U+FFFD while the rest of the name is kept.
    const CoordButtonItems items = loadCoordsFile(write("<positions><a id='4' name='Caf\xE9 button'/></positions>"));
    ASSERT_TRUE(items.contains(4));
    EXPECT_EQ(items.at(4).name, L"Caf\uFFFD button");
}

TEST_F(LoadCoordsFile, MalformedFileGivesNoItems)
{
    // The unclosed element makes the document malformed, and that yields an empty result.
    EXPECT_TRUE(loadCoordsFile(write("<positions><a id='1'></positions>")).empty());
}

TEST_F(LoadCoordsFile, DetectsUtf16Encoding)
{
    const std::u16string text = u"\uFEFF<positions><a id='2' name='\u00E9'/></positions>";
    // The UTF-16 code units, byte-order mark first, are copied as raw bytes in host order, two
    // bytes per unit.
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    const CoordButtonItems items = loadCoordsFile(write(bytes));
    ASSERT_TRUE(items.contains(2));
    EXPECT_EQ(items.at(2).name, L"\u00E9");
}

} // namespace
