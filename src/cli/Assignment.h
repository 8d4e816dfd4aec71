#pragma once

#include "cli/CommandLine.h"
#include "cli/MacroFile.h"
#include "frontend/ButtonAssignment.h"
#include "shape/Records.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct AssignmentPlanResult {
    std::optional<AssignmentRecord> assignment;
    std::string error;  // one line, when there is no assignment
};

// What the configured lists, the macro and the button's name make of a
// request: a function or combination key is named by its entry's name
// (letter case ignored) or index. `macro` is used for AssignmentKind::Macro only.
AssignmentPlanResult planAssignment(const AssignmentRequest& request, const std::map<int, std::wstring>& buttonNames,
                                    const std::vector<MacroFuncKey>& functionKeys,
                                    const std::vector<MacroCombKey>& combinationKeys, const MacroFile& macro);
