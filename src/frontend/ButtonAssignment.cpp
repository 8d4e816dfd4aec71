/*
 * Turns a button choice into the record a profile keeps for that button, and keeps one record per
 * button code in a profile. buildButtonAssignment visits the ButtonChoice variant with Builder,
 * whose overloads each fill a RecordGroup and the kind to publish it with. recordButtonAssignment
 * then replaces the button's record in the profile, which workingProfile picks or creates.
 * removeButtonRecord and findButtonRecord match by code and act on the first match only.
 */
#include "frontend/ButtonAssignment.h"

#include "frontend/MouseTables.h"
#include "mouse/KeyUsage.h"

#include <algorithm>

namespace {

// Item states: 0 presses a key, 1 releases it.
constexpr int32_t kPressed = 0;
constexpr int32_t kReleased = 1;

MacroItem keyItem(int32_t code, int32_t state, int32_t delay)
{
    MacroItem item;
    item.code = code;
    item.state = state;
    item.delay = delay;
    return item;
}

// Each record starts with a repeat of 1, and with name and group both set to `name`; the builders
// override what differs.
RecordGroup recordFor(int32_t code, int32_t page, const std::wstring& name)
{
    RecordGroup record;
    record.code = code;
    record.page = page;
    record.repeat = 1;
    record.name = name;
    record.group = name;
    return record;
}

struct Builder {
    int32_t code;
    const std::wstring& buttonName;

    // An empty record marked not recorded, so recordButtonAssignment only removes the button's
    // earlier record.
    std::optional<AssignmentRecord> operator()(const OwnFunctionChoice&) const
    {
        return AssignmentRecord{recordFor(code, kPageMacro, L""), kAssignOwnFunction, false};
    }
    // Here the name is the button's and the group the macro's, unlike the key records below.
    std::optional<AssignmentRecord> operator()(const MacroChoice& macro) const
    {
        RecordGroup record = recordFor(code, kPageMacro, buttonName);
        record.repeat = macro.repeat;
        record.group = macro.group;
        record.items = macro.items;
        return AssignmentRecord{std::move(record), kAssignMacro, true};
    }
    std::optional<AssignmentRecord> operator()(const SingleKeyChoice& key) const
    {
        const wchar_t* keyName = lookupKeyName(key.keyCode);
        // An unknown key code still gives a record and its press item, with an empty name.
        RecordGroup record = recordFor(code, kPageSingleKey, keyName != nullptr ? keyName : L"");
        record.items.push_back(keyItem(key.keyCode, kPressed, 0));
        return AssignmentRecord{std::move(record), kAssignSingleKey, true};
    }
    std::optional<AssignmentRecord> operator()(const FunctionKeyChoice& function) const
    {
        RecordGroup record = recordFor(code, kPageFunctionKey, function.entry.name);
        record.items.push_back(keyItem(function.entry.code, kPressed, 0));
        return AssignmentRecord{std::move(record), kAssignFunctionKey, true};
    }
    std::optional<AssignmentRecord> operator()(const CombinationChoice& combination) const
    {
        if (combination.entry.keys.empty()) {
            return std::nullopt;
        }
        RecordGroup record = recordFor(code, kPageCombinationKey, combination.entry.name);
        // Every key goes down in order, then every key comes up in order.
        for (const CombKeyStep& step : combination.entry.keys) {
            // For keys Ctrl (delay 0) and C (delay 5), the items are Ctrl down 1, C down 6, Ctrl
            // up 0, C up 5.
            record.items.push_back(keyItem(step.code, kPressed, step.delay + 1));
        }
        for (const CombKeyStep& step : combination.entry.keys) {
            record.items.push_back(keyItem(step.code, kReleased, step.delay));
        }
        return AssignmentRecord{std::move(record), kAssignCombinationKey, true};
    }
};

}  // namespace

std::optional<AssignmentRecord> buildButtonAssignment(int32_t code, const std::wstring& buttonName,
                                                      const ButtonChoice& choice)
{
    return std::visit(Builder{code, buttonName}, choice);
}

ProfileGroup& workingProfile(ProfileStore& store)
{
    ProfileGroup* profile = selectedProfileGroup(store);
    // The returned reference points into store.groups and is valid only until that vector grows
    // again.
    return profile != nullptr ? *profile : *appendProfileGroup(store);
}

void recordButtonAssignment(ProfileGroup& profile, const AssignmentRecord& assignment)
{
    // Removing first and then appending moves a reassigned button's record to the end of records.
    removeButtonRecord(profile, assignment.record.code);
    if (assignment.recorded) {
        profile.records.push_back(assignment.record);
    }
}

void removeButtonRecord(ProfileGroup& profile, int32_t code)
{
    const auto found = std::ranges::find_if(profile.records, [code](const RecordGroup& record) { return record.code == code; });
    if (found != profile.records.end()) {
        profile.records.erase(found);
    }
}

const RecordGroup* findButtonRecord(const ProfileGroup& profile, int32_t code)
{
    const auto found = std::ranges::find_if(profile.records, [code](const RecordGroup& record) { return record.code == code; });
    return found != profile.records.end() ? &*found : nullptr;
}
