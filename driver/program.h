// Everything the program holds for its whole run, in one place, all cleared at the start.
#pragma once

#include <string>

#include "composer/composer.h"
#include "composer/mode_flags.h"
#include "composer/poem.h"
#include "runtime/clock.h"
#include "console/console.h"
#include "driver/error_report.h"
#include "runtime/fatal.h"
#include "runtime/random_source.h"
#include "ui/menu.h"
#include "ui/printer.h"
#include "vocabulary/vocabulary.h"

namespace vm {

struct Program {
    Console console;          // the screen the program writes on, and its keyboard and bell
    RandomSource random;      // every draw of the composer; seeded from the clock at start-up
    Clock clock;              // the time of day, for the countdown, the status line and the seed
    ModeFlags modes;          // professional, auto and colour mode, all off after the title screen
    double startTime = 0;     // time of day (seconds) at which the poem, or the countdown, began
    Vocabulary vocabulary;    // articles, phrases and words, loaded once at start-up
    Poem poem;                // the poem on screen, line by line
    PoemShape shape;          // its stanzas and how many lines each has
    RhymeSet rhymes;          // the rhyme set built last, and whether any can be built
    MenuItems menuItems;      // the six menu texts, built again after every toggle
    double menuPosition = 0;  // the menu's position, 0 to 5.98: its whole part is the item shown
    Printer printer;          // the printer rule's column, carried from print to print
    // The folder of the vocabulary installed with the program, loaded when the current directory
    // holds no DATI; "" for none (the replay runner and the tests read DATI alone).
    std::string installedVocabulary;
    std::string vocabularyFolder;  // the folder the vocabulary is loaded from, once chosen
    // The vocabulary checker's command that standard error names after a fault of the
    // vocabulary (the installed checker unless the program's start says otherwise).
    std::string checkerCommand = kCheckerName;
    // What standard error is to tell once the terminal is restored (UTF-8): the fatal stop's
    // report, the entries of the vocabulary that the screen showed wrongly; "" for nothing.
    std::string closingReport;
};

void runStartUp(Program& program, Devices& devices);
// The composer's progress connected to the poem screen: each stanza's status line, each
// finished line in its row.
ComposerProgress progressOnPoemScreen(Program& program);
// Composes and shows one poem, then runs the menu until key 1 or key 2.
MenuOutcome runPoemCycle(Program& program);
// Writes the fatal stop's report, releases the printer and waits for a key.
void reportFatalStop(Console& console, Devices& devices, const FatalStop& stop);

}  // namespace vm
