#pragma once

#include "toolkit/ColorScheme.h"

class QDBusConnection;

// The colour scheme the desktop portal on `bus` states (desktopColorScheme
// asks the session bus's).
ColorScheme portalColorScheme(const QDBusConnection& bus);
