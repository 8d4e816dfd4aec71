#pragma once

// What a published button assignment asks the device logic to do: the param
// that travels with a RecordGroup on the button assignment channel.
enum ButtonAssignmentKind : int {
    kAssignOwnFunction = 0,     // the button's own function back, its macro unbound
    kAssignMacro = 1,           // the record's items as a macro
    kAssignSingleKey = 2,       // one key, by its keyboard usage
    kAssignFunctionKey = 3,     // one function key, its code sent as it is
    kAssignCombinationKey = 4,  // the record's items as a macro, codes sent as they are
};
