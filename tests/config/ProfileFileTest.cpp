/*
 * Tests the profile file that `saveProfileStore` writes and `loadProfileStore` reads back, with
 * pugixml used to inspect what was written. Saving writes the store's `sel` and groups under the
 * store's `fileName` in its directory. Loading parses that file and appends the groups it finds to
 * the store. The tests pin down the exact layout against a fixture file and check that every field
 * but a profile's id and name survives a round trip. Item fields are stored unsigned, unusual but
 * well-formed XML is read leniently, and an out-of-range selection is clamped once on load. A
 * missing or malformed file leaves the store as it was.
 */
#include "config/ProfileStore.h"

#include "ProfileTestSupport.h"
#include "TempDir.h"
#include "config/ProgramName.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Fills every kind of field at once: a name that needs escaping and holds a non-ASCII character,
// negative parameters, an empty macro group and negative item values. The exact-layout test
// compares the saved result with the fixture file.
ProfileGroup richProfile()
{
    ProfileGroup group;
    group.id = 7;
    group.name = L"Work & \"play\" <1> 'x' \u4E2D";
    // The field order, as the reader rows show, is page, repeat, dlmode, delay, media, function,
    // skcode.
    group.param = ProfileParam{2, 3, 1, 25, -1, 4, 65};
    group.macroSel = 0;
    group.macros = {
        MacroGroup{L"copy", {item(162, 0, -1, L"Ctrl"), item(-2, 1, 0)}},
        MacroGroup{L"", {}},
    };
    group.records = {
        record(-2, 1, 2, L"rec", L"grp", {item(65, 0, 10, L"A")}),
        record(2, 0, 1),
    };
    return group;
}

// This is a byte-for-byte comparison, so any change to attribute order, indentation or escaping in
// the writer fails here.
TEST(ProfileWriterTest, WritesExactLayout)
{
    TempDir dir;
    ProfileStore store = storeIn(dir, 1, {richProfile(), ProfileGroup{}});
    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(profilePath(dir)),
              readFile(fs::path(MOUSECFG_FIXTURES_DIR) / "config" / "expected_msprofile.xml"));
}

// With no groups the file holds only the XML declaration and an empty `profile` element carrying
// `sel`.
TEST(ProfileWriterTest, EmptyStoreWritesOnlyProfileWithSel)
{
    TempDir dir;
    ProfileStore store = storeIn(dir, 0);
    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(profilePath(dir)), "<?xml version=\"1.0\"?>\n<profile sel=\"0\" />\n");
}

// The target file comes from `store.fileName`: the keyboard name gives kbprofile.xml, and the
// mouse file is not created.
TEST(ProfileWriterTest, WritesUnderTheStoresFileName)
{
    TempDir dir;
    ProfileStore store = storeIn(dir, -1);
    store.fileName = kKeyboardProfileFileName;
    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(dir / "kbprofile.xml"), "<?xml version=\"1.0\"?>\n<profile sel=\"-1\" />\n");
    EXPECT_FALSE(fs::exists(profilePath(dir)));
}

struct RoundTripCase {
    const char* label;
    int32_t sel;
    std::vector<ProfileGroup> groups;
};

void PrintTo(const RoundTripCase& row, std::ostream* out) { *out << row.label; }

class ProfileRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// Everything but the profiles' ids and names comes back from the file.
TEST_P(ProfileRoundTripTest, LoadGivesBackWhatWasSaved)
{
    // Expected groups pass through `withoutIdAndName`, because the reader does not take `id` or
    // `name` from a profile element.
    TempDir dir;
    ProfileStore saved = storeIn(dir, GetParam().sel, GetParam().groups);
    ASSERT_TRUE(saveProfileStore(saved));

    ProfileStore loaded = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(loaded, kMouseProfileFileName));
    EXPECT_EQ(loaded.sel, GetParam().sel);
    std::vector<ProfileGroup> expected;
    for (const ProfileGroup& group : GetParam().groups)
        expected.push_back(withoutIdAndName(group));
    EXPECT_EQ(loaded.groups, expected);
}

// The same text goes into every string field the file stores (macro name, item name, record name
// and record group), so one row tests escaping in all of them.
ProfileGroup profileWithText(const std::wstring& text)
{
    ProfileGroup group;
    group.macros = {MacroGroup{text, {item(1, 0, 2, text)}}};
    group.records = {record(3, 1, 1, text, text, {item(4, 1, 5, text)})};
    return group;
}

// Puts the int32 limits into every parameter, into the macro selection and into item and record
// fields, so any narrowing or overflow in writing or parsing shows up.
ProfileGroup profileWithExtremes()
{
    ProfileGroup group;
    group.param = ProfileParam{kIntMin, kIntMax, -3, kIntMin, kIntMax, -1, kIntMin};
    group.macroSel = kIntMax;
    group.macros = {MacroGroup{L"m", {item(kIntMax, kIntMax, kIntMax)}}};
    group.records = {record(kIntMin, kIntMax, kIntMin)};
    return group;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRoundTripTest,
    testing::Values(
        RoundTripCase{"Empty", 0, {}},
        RoundTripCase{"SelMinusOneAndDefaultProfile", -1, {ProfileGroup{}}},
        RoundTripCase{"RichProfileWithoutNegativeItems", 1,
                      {[] {
                           // The first macro's items are replaced by ones with no negative value;
                           // the next row keeps the negative ones. Both must come back unchanged.
                           ProfileGroup group = richProfile();
                           group.macros[0].items = {item(162, 0, 5, L"Ctrl"), item(0, 1, 0)};
                           return group;
                       }(),
                       ProfileGroup{}}},
        RoundTripCase{"RichProfileWithNegativeItems", 1, {richProfile(), ProfileGroup{}}},
        RoundTripCase{"ExtremeIntegers", 0, {profileWithExtremes()}},
        RoundTripCase{"MarkupCharacters", 0, {profileWithText(L"<a href=\"x\">&amp;</a> 'q'")}},
        RoundTripCase{"LineBreaksAndTabs", 0, {profileWithText(L"one\ntwo\tthree\r\nfour")}},
        RoundTripCase{"LeadingAndTrailingSpaces", 0, {profileWithText(L"  padded  ")}},
        RoundTripCase{"NonAsciiText", 0, {profileWithText(L"\u4E2D\u6587 \u00E9 \U0001F600")}},
        RoundTripCase{"ManyProfilesKeepOrder", 2,
                      {profileWithText(L"first"), profileWithText(L"second"), profileWithText(L"third")}}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.label); });

TEST(ProfileRoundTripTest, IdAndNameAreNotReadBack)
{
    TempDir dir;
    ProfileGroup group;
    group.id = 7;
    group.name = L"Profile";
    ProfileStore saved = storeIn(dir, 0, {group});
    ASSERT_TRUE(saveProfileStore(saved));

    ProfileStore loaded = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(loaded, kMouseProfileFileName));
    ASSERT_EQ(loaded.groups.size(), 1u);
    // The file held id 7 and name "Profile", but the loaded group keeps its own defaults.
    EXPECT_EQ(loaded.groups[0].id, -1);
    EXPECT_EQ(loaded.groups[0].name, L"");
}

struct ItemValueCase {
    const char* label;
    int32_t written;
    const char* fileText;
    int32_t readBack;
};

void PrintTo(const ItemValueCase& row, std::ostream* out) { *out << row.label; }

class ProfileItemValueTest : public testing::TestWithParam<ItemValueCase> {};

// Item fields are written unsigned and read back the same way, so every
// value, negative ones included, survives the trip through the file.
TEST_P(ProfileItemValueTest, ItemFieldsWrittenUnsignedReadBackUnchanged)
{
    // Each row writes one value into an item's code, state and delay, then checks both the
    // attribute text in the file and the value read back.
    const ItemValueCase& row = GetParam();
    TempDir dir;
    ProfileGroup group;
    group.macros = {MacroGroup{L"m", {item(row.written, row.written, row.written)}}};
    ProfileStore saved = storeIn(dir, 0, {group});
    ASSERT_TRUE(saveProfileStore(saved));

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(profilePath(dir).c_str()));
    // Walks to the first item by element names: `profile` → `group` → `macro` → `group` → `item`.
    const pugi::xml_node written = document.child("profile").child("group").child("macro").child("group").child("item");
    for (const char* name : {"code", "state", "delay"})
        EXPECT_STREQ(written.attribute(name).value(), row.fileText) << name;

    ProfileStore loaded = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(loaded, kMouseProfileFileName));
    ASSERT_EQ(loaded.groups.size(), 1u);
    ASSERT_EQ(loaded.groups[0].macros.size(), 1u);
    EXPECT_EQ(loaded.groups[0].macros[0].items, (std::vector<MacroItem>{item(row.readBack, row.readBack, row.readBack)}));
}

// The text is the 32-bit unsigned reading of the value. -1 is written as 4294967295 (2^32 − 1) and
// INT32_MIN as 2147483648, and reading maps each back to the same int32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileItemValueTest,
    testing::Values(ItemValueCase{"MinusOne", -1, "4294967295", -1},
                    ItemValueCase{"Smallest", kIntMin, "2147483648", kIntMin},
                    ItemValueCase{"Largest", kIntMax, "2147483647", kIntMax},
                    ItemValueCase{"Zero", 0, "0", 0},
                    ItemValueCase{"Positive", 300, "300", 300}),
    [](const testing::TestParamInfo<ItemValueCase>& info) { return std::string(info.param.label); });

struct ReadCase {
    const char* label;
    std::string xml;
    int32_t sel;
    std::vector<ProfileGroup> groups;
};

void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.label; }

class ProfileReaderTest : public testing::TestWithParam<ReadCase> {};

// Every row must load successfully, even when it holds no `profile` element at all; only `sel` and
// the groups are compared.
TEST_P(ProfileReaderTest, ReadsTolerantly)
{
    TempDir dir;
    writeFile(profilePath(dir), GetParam().xml);
    ProfileStore store = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    EXPECT_EQ(store.sel, GetParam().sel);
    EXPECT_EQ(store.groups, GetParam().groups);
}

// Helpers that build a group with defaults everywhere but the one part a reader row checks.
ProfileGroup withParam(ProfileParam param)
{
    ProfileGroup group;
    group.param = param;
    return group;
}

ProfileGroup withMacros(int32_t macroSel, std::vector<MacroGroup> macros)
{
    ProfileGroup group;
    group.macroSel = macroSel;
    group.macros = std::move(macros);
    return group;
}

ProfileGroup withRecords(std::vector<RecordGroup> records)
{
    ProfileGroup group;
    group.records = std::move(records);
    return group;
}

// These rows show the reader's rules. The first `profile` element among top-level elements is
// used, and `sel` defaults to -1. " 1abc" reads as 1, and out-of-range numbers saturate at the
// int32 limits. Missing param attributes give repeat 1, delay 10 and zero elsewhere, and a missing
// record repeat gives 1. A profile's children count as groups by position whatever their names,
// while param, macro and record are found by name in any order. Text, comments and processing
// instructions are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReaderTest,
    testing::Values(
        ReadCase{"NoProfileElement", "<other sel=\"3\"/>", -1, {}},
        ReadCase{"ProfileWithoutSel", "<profile/>", -1, {}},
        ReadCase{"ProfileNotFirstTopLevelElement", "<x/><profile sel=\"2\"><g/><g/><g/></profile>", 2,
                 {ProfileGroup{}, ProfileGroup{}, ProfileGroup{}}},
        ReadCase{"FirstOfTwoProfileElements",
                 "<profile sel=\"1\"><g/><g/></profile><profile sel=\"2\"><g/><g/><g/></profile>", 1,
                 {ProfileGroup{}, ProfileGroup{}}},
        ReadCase{"MalformedSelConverted", "<profile sel=\" 1abc\"><g/><g/></profile>", 1,
                 {ProfileGroup{}, ProfileGroup{}}},
        ReadCase{"ProfileWithoutChildren", "<profile sel=\"0\"><group id=\"3\" name=\"n\"/></profile>", 0,
                 {ProfileGroup{}}},
        ReadCase{"ParamWithOnlyRepeat", "<profile><group><param repeat=\"5\"/></group></profile>", -1,
                 {withParam(ProfileParam{0, 5, 0, 10, 0, 0, 0})}},
        ReadCase{"ParamAllAttributes",
                 "<profile><group><param page=\"3\" repeat=\"2\" dlmode=\"7\" delay=\"-4\" media=\"-1\" "
                 "function=\"6\" skcode=\"65\"/></group></profile>",
                 -1, {withParam(ProfileParam{3, 2, 7, -4, -1, 6, 65})}},
        ReadCase{"ParamValuesSaturate", "<profile><group><param delay=\"99999999999\" media=\"-99999999999\"/></group></profile>",
                 -1, {withParam(ProfileParam{0, 1, 0, kIntMax, kIntMin, 0, 0})}},
        ReadCase{"MacroWithoutSel", "<profile><group><macro><group name=\"m\"/></macro></group></profile>", -1,
                 {withMacros(-1, {MacroGroup{L"m", {}}})}},
        ReadCase{"MacroItemsDefaults",
                 "<profile><group><macro sel=\"0\"><group><item/><item code=\"5\" name=\"x\"/></group></macro></group></profile>",
                 -1, {withMacros(0, {MacroGroup{L"", {item(0, 0, 0), item(5, 0, 0, L"x")}}})}},
        ReadCase{"RecordDefaults", "<profile><group><record><group/></record></group></profile>", -1,
                 {withRecords({record(0, 0, 1)})}},
        ReadCase{"RecordAllAttributes",
                 "<profile><group><record><group code=\"3\" page=\"4\" repeat=\"0\" name=\"n\" group=\"g\">"
                 "<item code=\"65\" state=\"1\" delay=\"20\" name=\"A\"/></group></record></group></profile>",
                 -1, {withRecords({record(3, 4, 0, L"n", L"g", {item(65, 1, 20, L"A")})})}},
        ReadCase{"ChildrenCountByPositionWhateverTheirNames",
                 "<profile sel=\"1\"><item><macro><x name=\"a\"><y code=\"1\"/></x></macro></item>"
                 "<p><record><z code=\"2\"><w delay=\"3\"/></z></record></p></profile>",
                 1,
                 {withMacros(-1, {MacroGroup{L"a", {item(1, 0, 0)}}}),
                  withRecords({record(2, 0, 1, L"", L"", {item(0, 0, 3)})})}},
        ReadCase{"TextCommentsAndInstructionsAreNotElements",
                 "<profile>text<!-- note --><?pi x?><group>more<record>t<group/>u</record></group>tail</profile>",
                 -1, {withRecords({record(0, 0, 1)})}},
        ReadCase{"SectionsFoundByNameInAnyOrder",
                 "<profile><group><record><group code=\"1\"/></record><macro sel=\"0\"><group name=\"m\"/></macro>"
                 "<param skcode=\"9\"/></group></profile>",
                 -1,
                 {[] {
                      // The expected group for the row above: macro selection 0, one macro "m",
                      // skcode 9 and one record with code 1.
                      ProfileGroup group = withMacros(0, {MacroGroup{L"m", {}}});
                      group.param.skcode = 9;
                      group.records = {record(1, 0, 1)};
                      return group;
                  }()}},
        ReadCase{"EscapesExpanded",
                 "<profile><group><macro><group name=\"a&amp;b &#x4E2D;\"/></macro></group></profile>", -1,
                 {withMacros(-1, {MacroGroup{L"a&b \u4E2D", {}}})}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// Loading does not clear the store. Reading the file twice sets `sel` to 1 again and appends its
// one group a second time. Each copy has skcode 4 with the default repeat 1 and delay 10.
TEST(ProfileReaderTest, LoadingAppends)
{
    TempDir dir;
    writeFile(profilePath(dir), "<profile sel=\"1\"><group><param skcode=\"4\"/></group></profile>");
    ProfileStore store = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    EXPECT_EQ(store.sel, 1);
    const ProfileGroup expected = withParam(ProfileParam{0, 1, 0, 10, 0, 0, 4});
    EXPECT_EQ(store.groups, (std::vector<ProfileGroup>{expected, expected}));
}

// The second argument names the file to read inside the store's directory.
TEST(ProfileReaderTest, ReadsTheGivenFileName)
{
    TempDir dir;
    writeFile(dir / "kbprofile.xml", "<profile sel=\"3\"><g/><g/><g/><g/></profile>");
    ProfileStore store = storeIn(dir);
    EXPECT_TRUE(loadProfileStore(store, kKeyboardProfileFileName));
    EXPECT_EQ(store.sel, 3);
}

// `sel` is the attribute text, `groups` the number of empty group elements written, and `loaded`
// the selection expected after loading.
struct SelectionCase {
    const char* label;
    const char* sel;
    int groups;
    int32_t loaded;
};

class OutOfRangeSelectionTest : public testing::TestWithParam<SelectionCase> {};

// A selection that names no profile would make every assignment add one;
// loading brings it into range once, and a save keeps it there.
TEST_P(OutOfRangeSelectionTest, IsClampedOnceOnLoad)
{
    TempDir dir;
    std::string xml = std::string("<profile sel=\"") + GetParam().sel + "\">";
    for (int i = 0; i < GetParam().groups; ++i)
        xml += "<group/>";
    writeFile(profilePath(dir), xml + "</profile>");
    ProfileStore store = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    EXPECT_EQ(store.sel, GetParam().loaded);
    // A file without profiles gives an empty store. One group is appended so that there is
    // something to select and save.
    if (store.groups.empty())
        appendProfileGroup(store);
    for (int save = 0; save < 3; ++save) {
        // Each save and reload must keep a selectable profile and exactly as many groups as the
        // file had, at least one, so the count never grows.
        ASSERT_NE(selectedProfileGroup(store), nullptr);
        ASSERT_TRUE(saveProfileStore(store));
        ProfileStore again = storeIn(dir);
        ASSERT_TRUE(loadProfileStore(again, kMouseProfileFileName));
        EXPECT_EQ(again.groups.size(), std::max<std::size_t>(1, static_cast<std::size_t>(GetParam().groups)));
        store = again;
    }
}

// Below -1 becomes 0, past the end becomes the last index (2 with two groups gives 1), and any
// value with no groups becomes 0. -1 and in-range values are kept as they are.
INSTANTIATE_TEST_SUITE_P(Cases, OutOfRangeSelectionTest,
                         testing::Values(SelectionCase{"MinusTwo", "-2", 2, 0},
                                         SelectionCase{"Lowest", "-2147483648", 2, 0},
                                         SelectionCase{"PastTheEnd", "2", 2, 1},
                                         SelectionCase{"Highest", "2147483647", 3, 2},
                                         SelectionCase{"MinusTwoWithoutProfiles", "-2", 0, 0},
                                         SelectionCase{"FiveWithoutProfiles", "5", 0, 0},
                                         SelectionCase{"MinusOneStays", "-1", 2, -1},
                                         SelectionCase{"InRangeStays", "1", 2, 1}),
                         [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.label); });

// A missing file returns false and prints nothing. The store keeps its starting `sel` of 0 and its
// empty groups, and is not marked to keep an unreadable file.
TEST(ProfileReaderTest, MissingFileLeavesStoreAndPrintsNothing)
{
    TempDir dir;
    ProfileStore store = storeIn(dir);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store.sel, 0);
    EXPECT_TRUE(store.groups.empty());
    EXPECT_FALSE(store.keepUnreadableFile);
}

TEST(ProfileReaderTest, MalformedFileLeavesStoreAndReportsParserError)
{
    // The expected message is built from pugixml's own result for the same text, so it follows the
    // parser's offset and description. The text is one line, so the column is offset + 1.
    const std::string xml = "<profile sel=\"2\"><group><param repeat=\"3\"/></group>";
    pugi::xml_document reference;
    const pugi::xml_parse_result parsed = reference.load_string(xml.c_str());
    ASSERT_FALSE(parsed);

    TempDir dir;
    writeFile(profilePath(dir), xml);
    // The store starts with one group and `sel` 0; a failed load must leave exactly that.
    ProfileStore store = storeIn(dir, 0, {ProfileGroup{}});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              programName() + ": cannot read " + profilePath(dir).string() + ": " + "line 1, column "
                  + std::to_string(parsed.offset + 1) + ": " + parsed.description() + "\n");
    EXPECT_EQ(store.sel, 0);
    EXPECT_EQ(store.groups, (std::vector<ProfileGroup>{ProfileGroup{}}));
}

} // namespace
