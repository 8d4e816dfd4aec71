/*
 * Maps each setting action of a request onto the one MouseFrontEnd call that makes it, passing the
 * request's value, colour or light change through; the stage colour gets alpha 255 added.
 */
#include "cli/SettingRequest.h"

bool writeSettingRequest(const CliRequest& request, MouseFrontEnd& controls)
{
    switch (request.action) {
    case CliAction::SetMode:
        controls.chooseMode(request.value);
        return true;
    case CliAction::SetDpiStage:
        controls.chooseDpiStage(request.value);
        return true;
    case CliAction::SetDpiLevel:
        controls.chooseDpiLevel(request.value);
        return true;
    case CliAction::SetDpiColor:
        // A colour given as RRGGBB is opaque.
        controls.chooseStageColour(StageColour{request.color.red, request.color.green, request.color.blue, 255});
        return true;
    case CliAction::SetEffect:
        controls.chooseEffect(request.value);
        return true;
    case CliAction::SetLight:
        controls.changeLight(request.light);
        return true;
    // Assign, factory reset and every other action are left to the caller.
    default:
        return false;
    }
}
