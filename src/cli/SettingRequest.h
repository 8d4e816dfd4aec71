#pragma once

#include "cli/CommandLine.h"
#include "frontend/MouseFrontEnd.h"

// Carries out a request that changes a setting (mode, DPI stage, level,
// stage colour, effect, light) through `controls`; false for any other
// action, which its caller handles. mousectl and the session bus share it,
// so both send a request the same way.
bool writeSettingRequest(const CliRequest& request, MouseFrontEnd& controls);
