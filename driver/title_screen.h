// The title screen, with its five-second window in which any key turns professional mode on.
#pragma once

#include "runtime/clock.h"
#include "console/console.h"
#include "composer/mode_flags.h"

namespace vm {

// Sets all three modes off, then professional mode on if a key comes before the window closes.
void runTitleScreen(Console& console, Clock& clock, ModeFlags& modes, double& startTime);

}  // namespace vm
