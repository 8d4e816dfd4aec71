#pragma once

#include "frontend/MouseFrontEnd.h"
#include "shape/Channels.h"

#include <chrono>

// The values mousectl holds, and nothing else: the front end's, the status
// bytes and configured key lists of the settings page, and the main window's
// connection state and version text. Changes go through `controls`; the
// device logic does the rest.
struct FrontEndMembers {
    MouseFrontEnd controls;
    StatusBytesShape statusBytes;
    FuncKeyListShape funcKeys;
    CombKeyListShape combKeys;
    ConnectionStateShape connectionState;
    VersionTextShape versionText;
};

// Waits until the data model's worker has handled every notification, and
// with it every request the device logic was asked for; false after `limit`.
// The members may be read and written again once it returns true.
bool waitForDeviceLogic(std::chrono::milliseconds limit);
