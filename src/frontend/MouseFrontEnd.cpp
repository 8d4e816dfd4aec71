/*
 * Turns each front-end intent into one write on a shared value this class owns. Plain choices set
 * the value's current element; DPI-stage, light and factory-restore intents edit the current
 * element in place through tryAt(-1) and then call notifyOthers, doing nothing when there is none.
 * Writes carry param 0, except effect choices, which carry this front end's own param, and button
 * assignments, which carry the assignment's kind.
 */
#include "frontend/MouseFrontEnd.h"

#include <atomic>

namespace {

// The value written into factoryRestore's current element to mark a pending request.
constexpr int kFactoryRestoreRequested = 1;

// The next front end's effect-write param; 0 is the mouse's report.
std::atomic<int> nextEffectWriteParam{1};

}  // namespace

// The atomic post-increment hands out 1, 2, 3 and so on, so front ends built on different threads
// still get distinct, nonzero params.
MouseFrontEnd::MouseFrontEnd() : effectWriteParam_(nextEffectWriteParam++) {}

void MouseFrontEnd::chooseMode(int mode)
{
    mode_.setCurrentValue(mode, 0, false, false);
}

void MouseFrontEnd::chooseDpiStage(int stage)
{
    dpiStage_.setCurrentValue(stage, 0, false, false);
}

void MouseFrontEnd::chooseDpiLevel(int level)
{
    if (DpiDat* dpi = dpi_.tryAt(-1)) {
        dpi->level = level;
        dpi_.notifyOthers(0, false);
    }
}

void MouseFrontEnd::chooseStageColour(const StageColour& colour)
{
    if (DpiDat* dpi = dpi_.tryAt(-1)) {
        dpi->red = colour.red;
        dpi->green = colour.green;
        dpi->blue = colour.blue;
        // DpiDat has no opacity field, so opacity is kept in the reserved byte.
        dpi->reserved = colour.opacity;
        dpi_.notifyOthers(0, true);
    }
}

void MouseFrontEnd::chooseEffect(int effect)
{
    // Its own listener runs too, marked as this front end's write.
    effectIndex_.setCurrentValue(effect, effectWriteParam_, true, false);
}

void MouseFrontEnd::changeLight(const LightChange& change)
{
    if (LightDat* light = light_.tryAt(-1)) {
        change.applyTo(*light);
        light_.notifyOthers(0, change.changesColor());
    }
}

void MouseFrontEnd::restoreFactorySettings()
{
    if (int* request = factoryRestore_.tryAt(-1)) {
        *request = kFactoryRestoreRequested;
        factoryRestore_.notifyOthers(0, true);
    }
}

void MouseFrontEnd::assignButton(ProfileGroup& profile, const AssignmentRecord& assignment)
{
    // The record is kept in the profile first; the write then passes the assignment's kind as its
    // param.
    recordButtonAssignment(profile, assignment);
    buttonAssignment_.setCurrentValue(assignment.record, assignment.kind, false, true);
}
