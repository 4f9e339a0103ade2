// What the program tells on standard error once the terminal is restored: a fatal stop in
// Italian, with the file and where its reading stopped, the likely cause and the checker to run;
// and the entries of the vocabulary that the screen showed wrongly. The texts are UTF-8, for
// writing in the locale's characters.
#pragma once

#include <string>

#include "runtime/fatal.h"

namespace vm {

// The vocabulary checker as it is installed with the program, and as a build tree holds it,
// beside the program.
inline constexpr const char* kCheckerName = "versimacchinatore-vocab-check";
inline constexpr const char* kBuiltCheckerName = "vocab-check";

// The checker's command as it is typed where the program was started: for a program with the
// checker built beside it (a build tree: build/release of `make run`), that checker, named from
// the current folder when it lies below it ("build/release/vocab-check", "./vocab-check") and by
// its whole path otherwise; for any other, the installed checker's name. A path that a shell would
// split or read is quoted; bytes outside printable ASCII are shown as the terminal may show them.
std::string checkerCommand(const std::string& programFolder, const std::string& currentFolder,
                           bool checkerBeside);

// The checker's command for this run of the program: the folder of its own file
// (/proc/self/exe), whether the built checker is there, and the current folder.
std::string checkerCommandOfThisProgram();

// One or two lines: what failed and where, with the likely cause; then, for a fault of the
// vocabulary (the stop's own folder, or loadedFolder for a stop of the composer that the
// vocabulary causes), the checker's command line, with checker as its command.
std::string fatalStopReport(const FatalStop& stop, const std::string& loadedFolder,
                            const std::string& checker = kCheckerName);

// Whether the stop comes from the vocabulary: one of its files, or a composer that found too
// few rhymes or phrases in it. Its report names the checker.
bool isVocabularyFault(const FatalStop& stop);

// One line when the vocabulary had entries that the screen shows wrongly; "" when none.
std::string oddEntriesReport(int oddEntries, const std::string& loadedFolder,
                             const std::string& checker = kCheckerName);

}  // namespace vm
