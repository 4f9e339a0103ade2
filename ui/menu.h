// The command menu on row 1 from column 29: six texts shown in turn while the keyboard is polled
// without pause, and the commands behind them.
#pragma once

#include <array>
#include <string>

#include "composer/poem.h"
#include "console/console.h"
#include "composer/mode_flags.h"
#include "ui/printer.h"

namespace vm {

// Every text is the prefix with the two main commands, then one of the six further commands.
struct MenuItems {
    std::array<std::string, 6> text;  // [k]: the item shown while the position's whole part is k
};

// The single-precision 0.01 and 5.98, held as doubles: the position moves by the step at every
// poll and falls back to 0 once above the limit.
inline constexpr double kMenuStep = 0.009999999776482582;
inline constexpr double kMenuLimit = 5.980000019073486;

enum class MenuOutcome { newPoem, end };

void buildMenuItems(MenuItems& items, const ModeFlags& modes);
// Rotates the menu line and carries out commands until key 1 or key 2.
MenuOutcome runMenu(Console& console, ModeFlags& modes, MenuItems& items, double& position,
                    const Poem& poem, Printer& printer);
// The archive and read commands: they do nothing but their bell, which the menu sounds.
void archiveStep();
void readStep();

}  // namespace vm
