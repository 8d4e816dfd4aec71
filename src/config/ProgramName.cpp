#include "config/ProgramName.h"

#include <cerrno>

std::string programName()
{
    // Set by the C library from argv[0] before main runs.
    return program_invocation_short_name;
}
