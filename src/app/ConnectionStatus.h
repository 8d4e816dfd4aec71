#pragma once

#include "hid/HidDevice.h"

#include <optional>

// What the main window's status line says about the configured mouse.
enum class ConnectionStatus {
    connected,
    simulated,    // connected, and it is the built-in simulated mouse
    reading,      // opened; its settings are being read
    notAnswering, // open, but a request went unanswered: changes do not reach it
    absent,       // not plugged in
    noPermission, // plugged in, but this user may not open it
    unopenable,   // plugged in, but opening it failed for another reason
};

// What the window knows of the connection from the device logic.
struct ConnectionFacts {
    bool reported = false;   // the logic has told whether the mouse is open
    bool open = false;
    int stepsRead = 0;       // steps of the connection read done
    int stepCount = 1;
    bool silent = false;     // a request went unanswered since the last answer
    bool simulated = false;  // started with the built-in simulated mouse
};

// The status of an open (or not yet reported) mouse; none when the mouse is
// reported closed and closedMouseStatus must tell why.
std::optional<ConnectionStatus> openMouseStatus(const ConnectionFacts& facts);

// Why the configured mouse is not open, from the cause the last open attempt
// kept: none or no matching interface is an absent mouse, a refused node is
// a matter of permission, anything else a mouse that cannot be opened.
ConnectionStatus closedMouseStatus(const std::optional<HidOpenFailure>& lastOpenFailure);

// Whether the mouse takes changes in this status (the page's controls are on).
bool acceptsChanges(ConnectionStatus status);

// The named string (in the resource package) that describes `status`.
const wchar_t* connectionStatusStringName(ConnectionStatus status);
// The named colour (in the resource package) of the status line and its dot.
const wchar_t* connectionStatusColourName(ConnectionStatus status);
