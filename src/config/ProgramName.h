#pragma once

#include <string>

// The name of the running program ("mousecfg", "mousectl"), which starts
// every message it prints for the user.
std::string programName();
