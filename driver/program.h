// Everything the program holds for its whole run, in one place, all cleared at the start.
#pragma once

#include "composer/composer.h"
#include "composer/poem.h"
#include "console/console.h"
#include "console/fatal.h"
#include "driver/mode_flags.h"
#include "ui/menu.h"
#include "ui/printer.h"
#include "vocabulary/vocabulary.h"

namespace vm {

struct Program {
    Console console;
    ModeFlags modes;
    double startTime = 0;  // time of day (seconds) at which the poem, or the countdown, began
    Vocabulary vocabulary;
    Poem poem;
    PoemShape shape;
    RhymeSet rhymes;
    MenuItems menuItems;
    double menuPosition = 0;
    Printer printer;
};

void runStartUp(Program& program, Devices& devices);
// Composes and shows one poem, then runs the menu until key 1 or key 2.
MenuOutcome runPoemCycle(Program& program);
// Writes the fatal stop's report, releases the printer and waits for a key.
void reportFatalStop(Console& console, Devices& devices, const FatalStop& stop);

}  // namespace vm
