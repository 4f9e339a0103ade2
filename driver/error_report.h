// What the program tells on standard error once the terminal is restored: a fatal stop in
// Italian, with the file and where its reading stopped, the likely cause and the checker to run;
// and the entries of the vocabulary that the screen showed wrongly. The texts are UTF-8, for
// writing in the locale's characters.
#pragma once

#include <string>

#include "runtime/fatal.h"

namespace vm {

// The vocabulary checker as it is installed with the program.
inline constexpr const char* kCheckerName = "versimacchinatore-vocab-check";

// One or two lines: what failed and where, with the likely cause; then, for a fault of the
// vocabulary (the stop's own folder, or loadedFolder for a stop of the composer that the
// vocabulary causes), the checker's command line.
std::string fatalStopReport(const FatalStop& stop, const std::string& loadedFolder);

// Whether the stop comes from the vocabulary: one of its files, or a composer that found too
// few rhymes or phrases in it. Its report names the checker.
bool isVocabularyFault(const FatalStop& stop);

// One line when the vocabulary had entries that the screen shows wrongly; "" when none.
std::string oddEntriesReport(int oddEntries, const std::string& loadedFolder);

}  // namespace vm
