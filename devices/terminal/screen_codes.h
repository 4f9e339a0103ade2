// The control strings the screen's updates are made of, for the terminal the library has started
// on (kept apart from terminfo.cpp, whose header's macros would clash with their names).
#pragma once

#include "devices/terminal/screen_update.h"

namespace vm {

// The terminal's control strings, from its terminfo entry, with the colours it can show (16, 8,
// or 0 when they cannot be used).
ScreenCodes screenCodesOfTerminal(int colours);

}  // namespace vm
