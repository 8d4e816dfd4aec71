#pragma once

#include "frontend/ButtonAssignment.h"
#include "frontend/LightChange.h"
#include "shape/Channels.h"

#include <cstdint>

// A stage colour as the user chose it; `opacity` is kept in the stage's
// reserved byte (the mouse itself keeps no opacity).
struct StageColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t opacity = 255;
};

// What every front end of the mouse (the settings page, the tray menu,
// mousectl) does to change it: one typed intent per change, written to the
// shared values one way; the device logic does the rest. A front end may
// bind its own listeners to the values to show what the mouse reports.
// Intents on a value that holds no current element do nothing.
class MouseFrontEnd {
public:
    MouseFrontEnd();

    void chooseMode(int mode);
    void chooseDpiStage(int stage);
    void chooseDpiLevel(int level);
    void chooseStageColour(const StageColour& colour);
    void chooseEffect(int effect);
    void changeLight(const LightChange& change);
    void restoreFactorySettings();

    // Keeps `assignment` in `profile` in place of the button's record and
    // sends it to the mouse. Saving the profile is the caller's.
    void assignButton(ProfileGroup& profile, const AssignmentRecord& assignment);

    ModeShape& mode() { return mode_; }
    DpiStageShape& dpiStage() { return dpiStage_; }
    DpiShape& dpi() { return dpi_; }
    LightEffectIndexShape& effectIndex() { return effectIndex_; }
    LightShape& light() { return light_; }
    // Holds 1 from a factory-restore request until the device logic has done it.
    FactoryRestoreShape& factoryRestore() { return factoryRestore_; }
    const ModeShape& mode() const { return mode_; }
    const DpiStageShape& dpiStage() const { return dpiStage_; }
    const DpiShape& dpi() const { return dpi_; }
    const LightEffectIndexShape& effectIndex() const { return effectIndex_; }
    const LightShape& light() const { return light_; }

    // The param of this front end's effect-index writes: never 0 (the
    // mouse's report) and different for every front end, so a page tells its
    // own choice apart from another front end's (the tray, the session bus).
    int effectWriteParam() const { return effectWriteParam_; }

private:
    ModeShape mode_;
    DpiStageShape dpiStage_;
    DpiShape dpi_;
    LightEffectIndexShape effectIndex_;
    LightShape light_;
    ButtonAssignmentShape buttonAssignment_;
    FactoryRestoreShape factoryRestore_;
    int effectWriteParam_;
};
