// How every failure of the system travels, and the fatal stop, the failure that ends a run.
//
// One row per kind of failure, for the program (driver/main.cpp), its replay runner
// (replay/replay_main.cpp), its browser edition (web/web_main.cpp and web/page.js), the devices
// and the vocabulary checker (tools/vocab_check): the kind, who raises it, who catches it, what
// the user sees, and the exit status (named in device_interface/exit_status.h). "The run" is
// runProgram (driver/driver.h), which the program, the runner and the page each call once. A new
// kind of failure is a new row here, raised and caught as its row says; nothing else ends a
// program or tells its user of a failure.
//
// FatalStop (below): the run cannot go on.
//   raised by  fatalStop(): the console and the text functions (a call outside their range),
//              the vocabulary (a folder or file missing, unreadable, no regular file or over
//              16 MiB, an item past the end, a table full), the composer (too few rhymes or
//              phrases). Memory that runs out is
//              outOfMemoryStop(), where the run or a vocabulary file's reading catches
//              std::bad_alloc, and where the browser's allocator fails (its new-handler). The
//              reading of a vocabulary file adds where it stopped and why, and raises it on.
//   caught by  runProgram, which reports it; in the browser the fatal ending (setFatalEnding),
//              which leaves the stack as it stands and reports from a call of its own.
//   user sees  the stop's message and place on the screen ("File not found in module
//              VOCABULARY at address 0D00:0020"), then "Hit any key to return to system"; after
//              any key the end as after key 2, and on standard error the report in Italian
//              (driver/error_report.h): the file, where its reading stopped, the likely cause,
//              and for a fault of the vocabulary the checker's command line.
//   exit       kStatusFailure, whatever key answers the report. The replay runner's report says
//              "exit 1" and the runner exits kStatusDone; the page is told it (page.ended).
//
// SignalEnd (devices/signals/signals.h): an ending signal came (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
// or the terminal went without its hangup signal (endAsByHangup), also with SIGHUP blocked.
//   raised by  every call of the real devices, once the handler has noted the signal.
//   caught by  main; it passes through runProgram.
//   user sees  the terminal given back with the last screen on it, as after key 2.
//   exit       kStatusSignalBase + the signal.
//
// The signal handlers' own end (devices/signals/signals.h): where SignalEnd cannot travel (a
// second ending signal, an ending signal while the terminal is given back, an end that a
// terminal taking no output holds up), and every other signal whose default action ends the
// program (the crashes among them).
//   raised by  the signal.
//   caught by  the handlers, which put the terminal's mode back and undo the program's settings
//              with async-signal-safe calls, then exit, or die of the signal as they would have.
//   user sees  the terminal in the mode it was found in, the last screen as it stood.
//   exit       kStatusSignalBase + the signal; kStatusFailure for an end held up without one;
//              the death by the signal itself (its core dump too) for the others.
//
// TerminalRefusal (devices/terminal/terminal_setup.h): the program cannot run on this terminal.
//   raised by  main (standard input or output is no terminal), the terminal's set-up (a type
//              that cannot draw the screen, a description the terminal library refuses).
//   caught by  main, before anything is drawn.
//   user sees  one line on standard error: "versimacchinatore: " and the reason, in Italian.
//   exit       kStatusFailure.
//
// PrinterFailure (device_interface/devices.h): the printer did not take bytes, or could not finish
// the job of a print command. A value, returned. A request to the spooler that outlasts its
// deadline (devices/printer/spooler_request.h), its name lookup included, is a timeout.
//   raised by  Devices::printerSend and printerRelease; the real printer's finish at the end of
//              the run.
//   caught by  the print command (ui/printer.h), which stops there; RealDevices::finish.
//   user sees  a bell and the notice on row 24 ("STAMPA NON RIUSCITA: CARTA ESAURITA"), and the
//              menu goes on; for the end's, a line on standard error ("stampa non completata"),
//              which counts the printed lines that no job holds.
//   exit       the run's own, but kStatusPrintLost where the run would end with kStatusDone and
//              printed lines never reached the printer (RealDevices::finish returns false): their
//              job was lost, or could not be finished, and no new job took them by the end.
//
// PowerOff (replay/scripted_input.h): a scripted run has made every poll its script allows.
//   raised by  ScriptedInput's polls. The browser's devices look at poweredOff() before they
//              poll and end the run where it stands instead (BrowserDevices::finishHere).
//   caught by  the replay runner's main (and the tests and fuzzers that run scripts).
//   user sees  the report of the screen as it stands.
//   exit       kStatusPoweredOff in the report, the runner's own kStatusDone; the page is told it.
//
// A command line refused. A value, returned.
//   raised by  answerCommandLine (driver/command_line.h): an argument the program does not know;
//              parseReplayOptions and parseScriptOptions (replay/replay_options.h): an option of a
//              scripted run that is unknown or malformed (ParsedOptions::refusal); the checker's
//              main: an option it does not know, a second folder.
//   caught by  the main that asked.
//   user sees  the program: the argument refused and "Usare --help per l'elenco." on standard
//              error; the runner and the checker: their name and the refusal on standard error
//              (the checker adds where its usage is); the page: the refusal beside the grid
//              (page.refuse), with the button that starts again.
//   exit       kStatusUsage; the runner's kStatusFailure.
//
// An answer not written (a full disk, a closed standard output). A value: the stream's error.
//   raised by  the writes of the program's --help and --version (answerCommandLine), of the
//              runner's --help and report, of the checker's report, --help and --version.
//   caught by  the writer itself, which flushes the stream and looks at its error.
//   user sees  one line on standard error ("versimacchinatore: errore di scrittura sullo standard
//              output", "versimacchinatore-replay: cannot write the report").
//   exit       kStatusFailure.
//
// The terminal takes no output. A value (false), inside the terminal.
//   raised by  CursesTerminal's send, when a write fails or the terminal takes nothing for a
//              second.
//   caught by  CursesTerminal::show, which forgets what the terminal shows: the next screen is
//              sent whole.
//   user sees  the screen as it was until the next one.
//   exit       the run's own.
//
// A failure that no row above covers: memory that runs out outside the run, an exception that the
// program does not know, a fault of the browser's program (a trap, an abort), a page that does not
// load.
//   raised by  the C++ library, the WebAssembly machine, the browser.
//   caught by  main's last handlers; page.js (its error events, and the loading's promise).
//   user sees  the terminal given back without the last screen and one line on standard error:
//              "versimacchinatore: memoria esaurita", the exception's text, or "errore interno";
//              the page: "Il programma si è fermato per un errore interno." (or "... non si è
//              potuto caricare: ...") and the button that starts again.
//   exit       kStatusFailure; the page's run has none.
//
// A finding of the vocabulary checker (tools/vocab_check/report.h): a fault (the program would
// stop on the vocabulary, read a file otherwise than its lines say, or show an entry wrongly; a
// file that the program's reading refuses is one, its FatalStop caught), a warning (the poems
// read worse), a note on the hand-kept lists, or a part of the check that could not be made (a
// dictionary program that does not answer, a lists file it cannot read).
//   raised by  Report::fault, warning, note and checkFailed, from every check.
//   caught by  the checker's main, which goes on with every other check and counts them.
//   user sees  on standard output, in Italian, a section for each kind with a line for each
//              finding, naming the file, the line and the entry; the figures; then the verdict
//              ("vocab-check: 2 errori, 5 avvisi: il programma non può usare ...").
//   exit       kStatusFailure when a check could not be made; kStatusVocabularyFault with a
//              fault; kStatusDone otherwise, warnings or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// Every place in the program that can stop it. Each has an address of its own in the table of
// fatal.cpp, fixed there, so that the report reads the same however the code around it changes.
enum class FatalPlace {
    // console
    colourOutOfRange,      // a colour outside 0 to 15
    cursorOutOfRange,      // a cursor position off the 25 x 80 screen
    fieldTooLong,          // a number field of more than 24 characters
    templateWithoutField,  // a formatted print whose template holds no number field
    negativeCount,         // a negative count of characters for a text function
    positionBeforeText,    // a text position below 1
    // vocabulary
    folderMissing,         // the folder part of a vocabulary path is no folder
    fileMissing,           // the file's status cannot be read because it does not exist
    fileStatusUnreadable,  // the file's status cannot be read for another reason
    notAPlainFile,         // the path names a folder or another kind of entry
    fileUnopenable,        // the file exists but cannot be opened
    readPastEnd,           // an item read after the file's last one
    tableFull,             // an item that does not fit its table
    fileTooLarge,          // a file larger than any vocabulary, refused before it is read
    // composer
    noRhymeSetPossible,      // no word of the list has four rhymes
    rhymeAttemptsExhausted,  // no rhyme set came within the attempts allowed
    phrasesExhausted,        // every phrase is already taken by an earlier line
    // driver
    outOfMemory,  // memory ran out anywhere (a vocabulary item of gigabytes)

    count  // not a place: how many there are. A new place goes above it.
};
inline constexpr int kFatalPlaceCount = static_cast<int>(FatalPlace::count);

// Where a place is: the module (the part of the program it belongs to, in capitals: the text
// functions, which every layer uses, count as the console's) and a segment and offset that no
// other place shares.
struct FatalAddress {
    std::string_view module;
    std::uint16_t segment;
    std::uint16_t offset;
};
FatalAddress fatalAddressOf(FatalPlace place);

// The fatal stop, as raised and as reported.
struct FatalStop {
    std::string message;                   // "Illegal function call", "File not found", ...
    std::string location;                  // " in module CONSOLE  at address 0C00:0010"
    FatalPlace place = FatalPlace::count;  // where it was raised; count when not told
    // What standard error tells after the terminal is restored, in Italian (UTF-8), filled in by
    // the code that knows it: the file and where its reading stopped ("DATI/Frasi, riga 201,
    // elemento 201", "DATI/Parole, fine del file dopo la riga 999, elemento 1000"), the likely
    // cause ("Parole ha 999 parole, ne servono 1000"), and for a fault
    // of the vocabulary the folder that the checker should look at. "" for what is not known.
    std::string where = {};
    std::string cause = {};
    std::string vocabularyFolder = {};
};

// The location suffix of the report for a place: " in module ", the module padded to 8
// characters, " at address ", then segment and offset as four hex digits each.
std::string fatalLocation(FatalPlace place);

// The stop of a place with its message, where and cause not known yet.
FatalStop fatalStopAt(const std::string& message, FatalPlace place);
// The stop of memory that ran out, wherever it did: "Out of memory".
FatalStop outOfMemoryStop();

// Raises the fatal stop: throws it, or hands it to the fatal ending when one is set.
[[noreturn]] void raiseFatalStop(const FatalStop& stop);
// Raises the stop of a place with its message.
[[noreturn]] void fatalStop(const std::string& message, FatalPlace place);

// How a program that catches no exceptions ends its run at a fatal stop: the browser's, whose
// code is much smaller without the handlers. The ending takes the stop where it is raised, with
// every function that led there still on the stack, and never returns; the stop is not thrown.
using FatalEnding = void (*)(const FatalStop& stop);
void setFatalEnding(FatalEnding ending);

}  // namespace vm
