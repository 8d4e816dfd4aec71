#pragma once

#include "cli/CommandLine.h"

#include <optional>
#include <ostream>

// A mousecfg running in this user's session, seen from mousectl: while it
// runs it owns its mouse, and a command for that mouse is carried out by it.
class RunningMousecfg {
public:
    virtual ~RunningMousecfg() = default;

    // Whether a mousecfg runs and whether its mouse is simulated; none when
    // none runs (or there is no session bus).
    virtual std::optional<bool> simulated() = 0;

    // Has it carry out `request`, writing its answer to `out` and a refusal
    // to `err`; the exit status, or none when it went away before answering.
    virtual std::optional<int> carryOut(const CliRequest& request, std::ostream& out, std::ostream& err) = 0;
};
