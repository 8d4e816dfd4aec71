// Assigning the mouse's buttons through the editor: what is published, what
// the profile keeps and what the profile file holds afterwards.

#include "FileText.h"
#include "PageFixture.h"

#include "frontend/ButtonAssignment.h"
#include "frontend/MouseTables.h"
#include "ui/KeyboardHook.h"

#include <fstream>
#include <string>

namespace pagetest {
namespace {

// Results the fake editor hands back to the page: kOk lets the page apply the choice, while
// kCancel, as the cancel test shows, publishes nothing but still saves what the editor changed in
// the profile.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Builds one expected macro step from its code, state and delay, so the expected step lists can be
// written in one line each.
MacroItem item(int32_t code, int32_t state, int32_t delay)
{
    MacroItem result;
    result.code = code;
    result.state = state;
    result.delay = delay;
    return result;
}

// Opens the page with a fake editor in place of the real dialog. The fake editor counts its runs,
// keeps the button names it was offered, lets the test change the profile through editorAction,
// and returns editorResult to the page.
class Assignment : public PageTest {
protected:
    void configureKeyLists() override
    {
        funcKeys = std::make_unique<FuncKeyListShape>();
        combKeys = std::make_unique<CombKeyListShape>();
        // Only two function keys are configured, so the functionKeyOutOfRange row's index 2 lies
        // past the end of the list.
        const MacroFuncKey media[] = {{L"Play", 0xCD, L"", L""}, {L"Mute", 0xE2, L"", L""}};
        funcKeys->assign(media, 2, 0);
        // Copy's two pairs are expected to publish as the four steps in the combinationKey rows;
        // Nothing has no steps and backs the combinationWithoutSteps row.
        const MacroCombKey combos[] = {{L"Copy", {{17, 5}, {65, 0}}}, {L"Nothing", {}}};
        combKeys->assign(combos, 2, 0);
    }
    void SetUp() override
    {
        PageTest::SetUp();
        // Runs after the base SetUp, so the key lists and the reset profile store are already in
        // place when the page is built.
        openAssignmentPage();
    }
    // Opens the page with the test's editor; `prepare` may replace more.
    void openAssignmentPage(const std::function<void(MouseUi&)>& prepare = {})
    {
        // prepare runs before the editor is installed, so the fake editor replaces any editor that
        // prepare sets.
        openPage([this, &prepare](MouseUi& page) {
            if (prepare) {
                prepare(page);
            }
            // Fails the test if the page opens the editor on any window other than the host.
            page.setAssignmentEditor([this](ProfileGroup& profile, const std::map<int, std::wstring>& names,
                                            SHostWnd* parent) {
                ++editorRuns;
                editorNames = names;
                EXPECT_EQ(parent, host.get());
                if (editorAction) {
                    editorAction(profile);
                }
                return editorResult;
            });
        });
    }
    void TearDown() override
    {
        // The base TearDown destroys the host and the application first, so the key lists are
        // reset only after the page that was configured with them is gone.
        PageTest::TearDown();
        combKeys.reset();
        funcKeys.reset();
    }

    // Presses and releases button `code` of the picture.
    void clickButton(int code)
    {
        auto* picture = widget<CoordButtonImage>(L"img_keyboard");
        ASSERT_NE(picture, nullptr);
        CoordButtonItem button;
        ASSERT_TRUE(picture->findItem(code, button));
        // A fourth argument of 0 is the press; the editor must not open until the release below.
        EXPECT_EQ(host->page.onCoordButton(code, button, 0, 0, 1, 1), 0);
        EXPECT_EQ(editorRuns, 0) << "a press opens nothing";
        EXPECT_EQ(host->page.onCoordButton(code, button, 1, 0, 1, 1), 0);
    }

    // The profile file as the last save left it in the test's temporary directory.
    std::string profileFile() const { return fileText(profileDir.filePath("msprofile.xml").toStdString()); }

    std::unique_ptr<FuncKeyListShape> funcKeys;
    std::unique_ptr<CombKeyListShape> combKeys;
    // Counts editor openings; clickButton requires it to be 0 after each press, so tests that
    // click more than once reset it in between.
    int editorRuns = 0;
    std::map<int, std::wstring> editorNames;
    std::function<void(ProfileGroup&)> editorAction;
    int editorResult = kOk;
};

// One editor choice and its expected outcome: the param the editor writes into the profile, the
// writer's param the device should see, and the record's name, group and steps.
struct ChoiceRow {
    const char* label;
    ProfileParam param;
    int expectedParam;          // -1: nothing is published
    std::wstring name;
    std::vector<MacroItem> items;
};

class AssignmentChoices : public Assignment, public testing::WithParamInterface<ChoiceRow> {};

// The editor sets the row's param and the forward button (code 3) is clicked; the editor is
// offered only that button, by its name.
TEST_P(AssignmentChoices, publishTheRecordOfThePage)
{
    const ChoiceRow& row = GetParam();
    editorAction = [&](ProfileGroup& profile) { profile.param = row.param; };
    clickButton(3);
    EXPECT_EQ(editorRuns, 1);
    EXPECT_EQ(editorNames, (std::map<int, std::wstring>{{3, L"Forward button"}}));
    // Read after the click, because the store may hold no profile before the first click appends
    // one.
    const ProfileGroup& profile = mouseProfileStore().groups.at(0);
    if (row.expectedParam < 0) {
        // Gives queued deliveries time to run, so an empty arrival list means nothing was sent
        // rather than nothing arrived yet.
        settle();
        EXPECT_TRUE(device->assignment.arrivals().empty());
        EXPECT_TRUE(profile.records.empty());
        return;
    }
    ASSERT_TRUE(device->assignment.waitArrivals(1));
    const auto arrival = device->assignment.last();
    // In every row the published param is the page plus one: page 1 gives 2, page 2 gives 3, page
    // 3 gives 4.
    EXPECT_EQ(arrival.param, row.expectedParam);
    EXPECT_EQ(arrival.value.code, 3);
    EXPECT_EQ(arrival.value.page, row.param.page);
    EXPECT_EQ(arrival.value.repeat, 1);
    EXPECT_EQ(arrival.value.name, row.name);
    EXPECT_EQ(arrival.value.group, row.name);
    EXPECT_EQ(arrival.value.items, row.items);
    ASSERT_EQ(profile.records.size(), 1u);
    // The profile keeps exactly the record that was published.
    EXPECT_EQ(profile.records[0], arrival.value);
}

std::wstring nameOfKey(int code)
{
    // lookupKeyName may return null, in which case the expected name is empty.
    const wchar_t* name = lookupKeyName(code);
    return name ? name : L"";
}

// Each row's label becomes its test name. The extended row keeps code 0x141 in its step but takes
// the name of 0x41. A cursor of -1 picks the same entry as index 0. An index past the list, a
// combination without steps and page 4 each publish nothing and leave no record.
INSTANTIATE_TEST_SUITE_P(
    Pages, AssignmentChoices,
    testing::Values(
        ChoiceRow{"singleKey", {.page = 1, .skcode = 0x41}, 2, nameOfKey(0x41), {item(0x41, 0, 0)}},
        ChoiceRow{"singleKeyExtendedFallsBack", {.page = 1, .skcode = 0x141}, 2, nameOfKey(0x41),
                  {item(0x141, 0, 0)}},
        ChoiceRow{"functionKeyByIndex", {.page = 2, .media = 0}, 3, L"Play", {item(0xCD, 0, 0)}},
        ChoiceRow{"functionKeyByCursor", {.page = 2, .media = -1}, 3, L"Play", {item(0xCD, 0, 0)}},
        ChoiceRow{"functionKeyOutOfRange", {.page = 2, .media = 2}, -1, L"", {}},
        ChoiceRow{"combinationKey",
                  {.page = 3, .function = 0},
                  4,
                  L"Copy",
                  {item(17, 0, 6), item(65, 0, 1), item(17, 1, 5), item(65, 1, 0)}},
        ChoiceRow{"combinationKeyByCursor",
                  {.page = 3, .function = -1},
                  4,
                  L"Copy",
                  {item(17, 0, 6), item(65, 0, 1), item(17, 1, 5), item(65, 1, 0)}},
        ChoiceRow{"combinationWithoutSteps", {.page = 3, .function = 1}, -1, L"", {}},
        ChoiceRow{"unknownPage", {.page = 4}, -1, L"", {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Page 0 takes the selected macro group (index 1, "hello") and the repeat of 3, and publishes with
// param 1; the record is named after the button, not the macro.
TEST_F(Assignment, macroTakesTheCurrentMacroGroupAndRepeat)
{
    editorAction = [](ProfileGroup& profile) {
        profile.param.page = 0;
        profile.param.repeat = 3;
        profile.macros = {MacroGroup{L"first", {}}, MacroGroup{L"hello", {item(0x48, 0, 10), item(0x48, 1, 20)}}};
        profile.macroSel = 1;
    };
    clickButton(1);
    ASSERT_TRUE(device->assignment.waitArrivals(1));
    const auto arrival = device->assignment.last();
    EXPECT_EQ(arrival.param, 1);
    EXPECT_EQ(arrival.value.name, L"Right button");
    EXPECT_EQ(arrival.value.group, L"hello");
    EXPECT_EQ(arrival.value.repeat, 3);
    EXPECT_EQ(arrival.value.items, (std::vector<MacroItem>{item(0x48, 0, 10), item(0x48, 1, 20)}));
    const std::string file = profileFile();
    // Matches one exact substring, so the order of the attributes in the saved group element
    // matters.
    EXPECT_NE(file.find("<group code=\"1\" page=\"0\" repeat=\"3\" name=\"Right button\" group=\"hello\""),
              std::string::npos)
        << file;
}

TEST_F(Assignment, macroWithoutSelectionRemovesTheOldRecordAndPublishesNothing)
{
    // Appended before the click, so the page finds an existing profile holding an older record for
    // button 1.
    ProfileGroup& profile = *appendProfileGroup(mouseProfileStore());
    RecordGroup old;
    old.code = 1;
    old.name = L"old";
    profile.records = {old};
    editorAction = [](ProfileGroup& edited) {
        edited.param.page = 0;
        // A macroSel of -1 means no macro is chosen, so the old record is dropped and nothing is
        // sent.
        edited.macroSel = -1;
    };
    clickButton(1);
    settle();
    EXPECT_TRUE(device->assignment.arrivals().empty());
    EXPECT_TRUE(mouseProfileStore().groups.at(0).records.empty());
    EXPECT_EQ(profileFile().find("name=\"old\""), std::string::npos);
}

// Only the record with the clicked button's code is replaced, and in its place: other (code 5)
// stays first and the replacement, Play, sits second.
TEST_F(Assignment, applyReplacesTheButtonsRecordAndKeepsOthers)
{
    ProfileGroup& profile = *appendProfileGroup(mouseProfileStore());
    RecordGroup other;
    other.code = 5;
    other.name = L"other";
    RecordGroup old;
    old.code = 3;
    old.name = L"old";
    profile.records = {other, old};
    editorAction = [](ProfileGroup& edited) { edited.param = ProfileParam{.page = 2, .media = 0}; };
    clickButton(3);
    ASSERT_TRUE(device->assignment.waitArrivals(1));
    const auto& records = mouseProfileStore().groups.at(0).records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, L"other");
    EXPECT_EQ(records[1].name, L"Play");
}

TEST_F(Assignment, deleteRestoresTheOwnFunction)
{
    ProfileGroup& profile = *appendProfileGroup(mouseProfileStore());
    RecordGroup old;
    old.code = 4;
    old.name = L"old";
    profile.records = {old};
    // No editorAction is set; the delete result alone publishes param 0 with a default record that
    // carries only code 4, and removes the profile's record.
    editorResult = MouseUi::kDeleteResult;
    clickButton(4);
    ASSERT_TRUE(device->assignment.waitArrivals(1));
    const auto arrival = device->assignment.last();
    EXPECT_EQ(arrival.param, 0);
    RecordGroup expected;
    expected.code = 4;
    EXPECT_EQ(arrival.value, expected);
    EXPECT_TRUE(mouseProfileStore().groups.at(0).records.empty());
}

TEST_F(Assignment, cancelPublishesNothingButSavesTheEditorsChanges)
{
    // A cancelled editor still leaves its changes to macros and delay in the saved file.
    editorResult = kCancel;
    editorAction = [](ProfileGroup& profile) {
        profile.macros = {MacroGroup{L"kept", {item(0x41, 0, 0)}}};
        profile.param.delay = 33;
    };
    clickButton(0);
    settle();
    EXPECT_TRUE(device->assignment.arrivals().empty());
    const std::string file = profileFile();
    EXPECT_NE(file.find("name=\"kept\""), std::string::npos) << file;
    EXPECT_NE(file.find("delay=\"33\""), std::string::npos) << file;
}

// A failed save is told once with its reason; after a save that works, the
// next failure is told again.
TEST_F(Assignment, failedSaveIsToldOnceUntilASaveWorks)
{
    std::vector<std::wstring> notices;
    host->page.setNotice([&notices](SHostWnd*, const std::wstring& text, const std::wstring&) {
        notices.push_back(text);
    });
    // A directory below a regular file cannot hold the profile, whoever runs the test.
    const std::string blocker = profileDir.filePath("not-a-directory").toStdString();
    // Creates a regular file so that a directory below it cannot be created.
    std::ofstream(blocker) << "x";
    ProfileStore& store = mouseProfileStore();
    const std::string goodDirectory = store.directory;
    store.directory = blocker + "/profiles";
    // Each use of the editor saves the profile.
    const auto useEditor = [this](int code) {
        CoordButtonItem button;
        ASSERT_TRUE(widget<CoordButtonImage>(L"img_keyboard")->findItem(code, button));
        host->page.onCoordButton(code, button, 0, 0, 1, 1);
        host->page.onCoordButton(code, button, 1, 0, 1, 1);
    };

    useEditor(0);
    useEditor(1);
    // The second failed save raises no new notice.
    ASSERT_EQ(notices.size(), 1u) << "told once for two failed saves";
    EXPECT_NE(notices[0].find(L"could not be saved"), std::wstring::npos);
    // The reason appears in parentheses after the message.
    EXPECT_NE(notices[0].find(L"("), std::wstring::npos) << "with its reason";

    // A working save raises no notice but clears the told state, so the failure at the next step
    // is told again.
    store.directory = goodDirectory;
    useEditor(0);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_FALSE(profileFile().empty()) << "the working save wrote the file";
    store.directory = blocker + "/profiles";
    useEditor(1);
    EXPECT_EQ(notices.size(), 2u) << "a new failure after a good save is told again";
    EXPECT_EQ(editorRuns, 4);
}

// A profile file that cannot be parsed is told once, after the window is up,
// with its path and the parser's reason; the next save keeps its bytes aside.
TEST_F(Assignment, unreadableProfileIsToldOnceAndKeptAside)
{
    // The elements are never closed, so parsing fails.
    const std::string damaged = "<profile sel=\"0\"><group id=\"0\">";
    const std::string path = profileDir.filePath("msprofile.xml").toStdString();
    std::ofstream(path) << damaged;
    ProfileStore& store = mouseProfileStore();
    // Loading fails before any page exists, so the page must learn of it when it is built.
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));

    std::vector<std::wstring> notices;
    const auto captureNotices = [&notices](MouseUi& page) {
        page.setNotice([&notices](SHostWnd*, const std::wstring& text, const std::wstring&) {
            notices.push_back(text);
        });
    };
    // Destroys the page opened in SetUp, so a new one is built from the store's present state.
    host.reset();
    openAssignmentPage(captureNotices);
    EXPECT_TRUE(notices.empty()) << "not told while the window is being built";
    // The notice is posted as an event and appears only once events run.
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(QString::fromStdString(path).toStdWString()), std::wstring::npos) << "names the file";
    EXPECT_NE(notices[0].find(L"could not be read ("), std::wstring::npos) << "with the reason";

    host.reset();
    openAssignmentPage(captureNotices);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.size(), 1u) << "a window opened again does not tell it again";

    // The click saves; the damaged bytes move whole to a file with the .unreadable suffix beside
    // the profile.
    clickButton(0);
    EXPECT_EQ(fileText(path + ".unreadable"), damaged) << "the damaged file survives the save whole";
    EXPECT_NE(profileFile().find("<profile"), std::string::npos) << "the save wrote a new profile";
    EXPECT_EQ(notices.size(), 1u) << "the save itself worked";
}

// Another program (mousectl) assigned button 5 after the page read the file:
// the page's save keeps that record beside its own, and the page then knows it.
TEST_F(Assignment, saveKeepsWhatAnotherWriterSavedMeanwhile)
{
    // A second store on the same file stands for another writer; it saves a record for button 5
    // before the page saves.
    ProfileStore other;
    other.directory = mouseProfileStore().directory;
    other.fileName = kMouseProfileFileName;
    RecordGroup theirs;
    theirs.code = 5;
    theirs.page = 1;
    theirs.name = L"B";
    theirs.group = L"B";
    theirs.items = {item(0x42, 0, 0)};
    appendProfileGroup(other)->records.push_back(theirs);
    ASSERT_TRUE(saveProfileStore(other));

    editorAction = [](ProfileGroup& profile) { profile.param = ProfileParam{.page = 1, .skcode = 0x41}; };
    clickButton(2);

    // A fresh store read from disk checks what the file holds, independently of the page's own
    // store.
    ProfileStore saved;
    saved.directory = mouseProfileStore().directory;
    saved.fileName = kMouseProfileFileName;
    ASSERT_TRUE(loadProfileStore(saved, kMouseProfileFileName));
    ASSERT_EQ(saved.groups.size(), 1u);
    const ProfileGroup& profile = saved.groups[0];
    ASSERT_NE(findButtonRecord(profile, 5), nullptr) << profileFile();
    EXPECT_EQ(findButtonRecord(profile, 5)->name, L"B");
    ASSERT_NE(findButtonRecord(profile, 2), nullptr) << profileFile();
    EXPECT_EQ(findButtonRecord(profile, 2)->name, L"A");
    EXPECT_EQ(profile.param.skcode, 0x41);
    EXPECT_EQ(saved.groups, mouseProfileStore().groups) << "the page holds what it saved";
}

// An empty store gets its first profile on the first click; a selection that
// names no profile gets a new one every time.
struct StoreRow {
    const char* label;
    int32_t sel;
    int clicks;
    size_t profiles;
    size_t recordsInFirst;  // none when the selection names no profile: the choice is not found
};

class AssignmentStore : public Assignment, public testing::WithParamInterface<StoreRow> {};

// Sets the store's selection, then assigns key 0x41 to button 2 as many times as the row says.
TEST_P(AssignmentStore, profileIsChosenOrAppended)
{
    mouseProfileStore().sel = GetParam().sel;
    editorAction = [](ProfileGroup& profile) { profile.param = ProfileParam{.page = 1, .skcode = 0x41}; };
    for (int i = 0; i < GetParam().clicks; ++i) {
        clickButton(2);
        // Needed because clickButton requires no editor run after each press.
        editorRuns = 0;
    }
    EXPECT_EQ(mouseProfileStore().groups.size(), GetParam().profiles);
    EXPECT_EQ(mouseProfileStore().groups.at(0).records.size(), GetParam().recordsInFirst);
}

// Selections 0 and -1 append one profile on the first click and reuse it on the second, which
// replaces button 2's record. Selection 3 names no profile, so each of the two clicks appends one,
// giving two profiles.
INSTANTIATE_TEST_SUITE_P(Selections, AssignmentStore,
                         testing::Values(StoreRow{"firstClickAppends", 0, 2, 1, 1},
                                         StoreRow{"minusOneIsTheFirst", -1, 2, 1, 1},
                                         StoreRow{"beyondTheListAppendsEachTime", 3, 2, 2, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Assignment, tooltipTellsWhatAButtonDoesInTheCurrentMode)
{
    ProfileGroup& profile = *appendProfileGroup(mouseProfileStore());
    RecordGroup macro;
    macro.code = 0;
    macro.page = 0;
    macro.name = L"Left button";
    macro.group = L"hello";
    RecordGroup key;
    key.code = 1;
    key.page = 1;
    key.name = L"A";
    key.group = L"A";
    profile.records = {macro, key};
    auto* picture = widget<CoordButtonImage>(L"img_keyboard");
    ASSERT_NE(picture, nullptr);
    // The mouse reports the left, right and DPI-up buttons assigned in the
    // current mode; the record of a button it reports unassigned is another mode's.
    const unsigned char status[6] = {1, 1, 0, 0, 0, 1};
    // The page learns the status asynchronously; DPI up (item 5) becoming selected shows the
    // status has been applied.
    device->status.shape.setArray(status, 6, 0, false, false);
    ASSERT_TRUE(processEventsUntil([&] { return picture->items().at(5).selected; }));
    // A copy of the key record, now for button 4, which the status reports unassigned, so its
    // tooltip still reads as its own function.
    key.code = 4;
    profile.records.push_back(key);
    const struct {
        int code;
        std::wstring text;
    } rows[] = {{0, L"Left button: macro \"hello\""}, {1, L"Right button: A"}, {2, L"Wheel button: its own function"},
                {4, L"Back button: its own function"},  {5, L"DPI up: assigned on the mouse"},
                {7, L"Mode switch: its own function"}};
    for (const auto& row : rows) {
        CoordButtonItem button;
        ASSERT_TRUE(picture->findItem(row.code, button));
        EXPECT_EQ(host->page.buttonTooltip(button), row.text) << row.code;
    }
}

}  // namespace
}  // namespace pagetest
