#include "driver/driver.h"

#include "driver/program.h"
#include "driver/title_screen.h"
#include "ui/poem_screen.h"

namespace vm {

void runStartUp(Program& program, Devices& devices) {
    Console& console = program.console;
    setUpConsole(console, devices);
    clearScreen(console);
    runTitleScreen(console, program.modes, program.startTime);
    loadVocabulary(console, program.vocabulary);
    seedRandom(console, timeOfDay(console));
    clearScreen(console);
}

MenuOutcome runPoemCycle(Program& program) {
    Console& console = program.console;
    drawPoemShape(console, program.poem, program.shape, program.startTime);
    showPoemHeader(console, program.shape.filledStanzas);
    assignLinesToStanzas(program.poem, program.shape);
    handOutRhymes(console, program.vocabulary.words, program.modes, program.poem, program.shape,
                  program.rhymes, program.startTime);
    startPoemRows(console);
    buildLines(console, program.vocabulary, program.modes, program.poem);
    clearRowsAfterPoem(console, program.poem.lineCount);
    program.menuPosition = 0;
    if (isOn(program.modes.autoMode)) archiveStep();
    showFinalStatus(console, program.shape.filledStanzas, program.startTime);
    return runMenu(console, program.modes, program.menuItems, program.menuPosition, program.poem,
                   program.printer);
}

void reportFatalStop(Console& console, Devices& devices, const FatalStop& stop) {
    endRow(console);
    printLine(console, stop.message + stop.location);
    devices.printerRelease();
    endRow(console);
    printText(console, "Hit any key to return to system");
    devices.awaitKeyAfterFatal();
    endRow(console);
    present(console);
}

int runProgram(Program& program, Devices& devices) {
    try {
        runStartUp(program, devices);
        while (runPoemCycle(program) == MenuOutcome::newPoem) {
        }
    } catch (const FatalStop& stop) {
        reportFatalStop(program.console, devices, stop);
        return 0;
    }
    devices.printerRelease();
    return 0;
}

}  // namespace vm
