/*
 * Maps what the window knows of the mouse to one ConnectionStatus, and a status to the resource
 * names of its text and colour. openMouseStatus is asked first; only when it returns none does
 * closedMouseStatus decide from the last failed open.
 */
#include "app/ConnectionStatus.h"

#include <cerrno>

std::optional<ConnectionStatus> openMouseStatus(const ConnectionFacts& facts)
{
    // Before the logic has reported anything the line says reading, even if the mouse later turns
    // out closed.
    if (!facts.reported) {
        return ConnectionStatus::reading;
    }
    if (!facts.open) {
        return std::nullopt;
    }
    // An unanswered request outranks an unfinished read: silent with 2 of 5 steps read gives
    // notAnswering.
    if (facts.silent) {
        return ConnectionStatus::notAnswering;
    }
    // With the default stepCount of 1, a mouse with no steps read still shows reading.
    if (facts.stepsRead < facts.stepCount) {
        return ConnectionStatus::reading;
    }
    return facts.simulated ? ConnectionStatus::simulated : ConnectionStatus::connected;
}

bool acceptsChanges(ConnectionStatus status)
{
    return status == ConnectionStatus::connected || status == ConnectionStatus::simulated;
}

ConnectionStatus closedMouseStatus(const std::optional<HidOpenFailure>& lastOpenFailure)
{
    if (!lastOpenFailure || lastOpenFailure->step == HidOpenStep::findInterface) {
        return ConnectionStatus::absent;
    }
    const int error = lastOpenFailure->error;
    // Only a refusal at the step that opens the node counts as permission; EACCES at any other
    // step gives unopenable.
    if (lastOpenFailure->step == HidOpenStep::openNode && (error == EACCES || error == EPERM)) {
        return ConnectionStatus::noPermission;
    }
    return ConnectionStatus::unopenable;
}

const wchar_t* connectionStatusStringName(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::connected:
        return L"status_connected";
    case ConnectionStatus::simulated:
        return L"status_simulated";
    case ConnectionStatus::absent:
        return L"status_absent";
    case ConnectionStatus::noPermission:
        return L"status_no_permission";
    case ConnectionStatus::unopenable:
        return L"status_unopenable";
    case ConnectionStatus::reading:
        return L"status_reading";
    case ConnectionStatus::notAnswering:
        return L"status_not_answering";
    }
    // Reached only for a value outside the listed enumerators, since each case returns.
    return L"status_absent";
}

const wchar_t* connectionStatusColourName(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::connected:
    case ConnectionStatus::simulated:
        return L"status_ok";
    case ConnectionStatus::reading:
        return L"status_busy";
    case ConnectionStatus::notAnswering:
        return L"status_warn";
    case ConnectionStatus::noPermission:
    case ConnectionStatus::unopenable:
        return L"status_error";
    case ConnectionStatus::absent:
        break;
    }
    return L"status_off";
}
