// The title screen, with its five-second window in which any key turns professional mode on.
#pragma once

#include "console/console.h"
#include "driver/mode_flags.h"

namespace vm {

// Sets all three modes off, then professional mode on if a key comes before the window closes.
void runTitleScreen(Console& console, ModeFlags& modes, double& startTime);

}  // namespace vm
