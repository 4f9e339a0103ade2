// Start-up in its order, then the poem cycle again and again until key 2.
#include "driver/driver.h"

#include <new>

#include "device_interface/exit_status.h"

#include "driver/error_report.h"
#include "driver/program.h"
#include "driver/title_screen.h"
#include "ui/poem_screen.h"

namespace vm {

void runStartUp(Program& program, Devices& devices) {
    Console& console = program.console;
    setUpConsole(console, devices);
    program.clock.devices = &devices;
    clearScreen(console);
    runTitleScreen(console, program.clock, program.modes, program.startTime);
    program.vocabularyFolder = vocabularyFolder(program.installedVocabulary);
    loadVocabulary(console, program.vocabulary, program.vocabularyFolder);
    seedRandom(program.random, timeOfDay(program.clock));
    clearScreen(console);
}

ComposerProgress progressOnPoemScreen(Program& program) {
    return {
        .stanzaFinished =
            [&program](double stanza, double filledStanzas) {
                showStanzaProgress(program.console, program.clock, stanza, filledStanzas,
                                   program.startTime);
            },
        .lineFinished =
            [&program](Poem& poem, int n) {
                showPoemLine(program.console, poem, n, program.modes.colourMode);
            },
        .stillSeeking = [&program] { program.console.devices->checkForEnd(); },
    };
}

MenuOutcome runPoemCycle(Program& program) {
    Console& console = program.console;
    const ComposerProgress progress = progressOnPoemScreen(program);
    clearPrintNotice(console, program.printer);
    drawPoemShape(program.random, program.clock, program.poem, program.shape, program.startTime);
    showPoemHeader(console, program.shape.filledStanzas);
    assignLinesToStanzas(program.poem, program.shape);
    handOutRhymes(program.random, program.vocabulary.words, program.modes, program.poem,
                  program.shape, program.rhymes, progress);
    startPoemRows(console);
    buildLines(program.random, program.vocabulary, program.poem, progress);
    clearRowsAfterPoem(console, program.poem.lineCount);
    program.menuPosition = 0;
    if (isOn(program.modes.autoMode)) archiveStep();
    showFinalStatus(console, program.clock, program.shape.filledStanzas, program.startTime);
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

namespace {

// What standard error tells after a fatal stop: one or two lines, the stop's own (a fault of the
// vocabulary has its checker line already), else the entries shown wrongly.
std::string closingReportOf(const Program& program, const FatalStop& stop) {
    std::string report = fatalStopReport(stop, program.vocabularyFolder, program.checkerCommand);
    if (!isVocabularyFault(stop)) {
        report += oddEntriesReport(program.vocabulary.oddEntries, program.vocabularyFolder,
                                   program.checkerCommand);
    }
    return report;
}

// The end of a run at a fatal stop: its report, and the key that answers it.
int failAtFatalStop(Program& program, Devices& devices, const FatalStop& stop) {
    program.closingReport = closingReportOf(program, stop);
    reportFatalStop(program.console, devices, stop);
    return kStatusFailure;  // whatever the user answers to the report
}

}  // namespace

int runProgram(Program& program, Devices& devices) {
    try {
        runStartUp(program, devices);
        while (runPoemCycle(program) == MenuOutcome::newPoem) {}
    } catch (const FatalStop& stop) {
        return failAtFatalStop(program, devices, stop);
    } catch (const std::bad_alloc&) {
        // What ran out is free again once unwound, which leaves plenty for the report.
        return failAtFatalStop(program, devices, outOfMemoryStop());
    }
    // The devices finish the print job when the program ends, once the screen is given back.
    program.closingReport = oddEntriesReport(program.vocabulary.oddEntries,
                                             program.vocabularyFolder, program.checkerCommand);
    return kStatusDone;
}

}  // namespace vm
