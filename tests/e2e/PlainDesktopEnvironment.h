#pragma once

#include "XSession.h"

// The desktop of the test program: no tray host (started before the first test).
XSession& plainDesktop();
