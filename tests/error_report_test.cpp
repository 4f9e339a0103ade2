// What standard error tells after the end: a fatal stop in Italian with its file, place and
// likely cause and, for a fault of the vocabulary, the checker's command line; and the count of
// entries the screen showed wrongly.
#include <gtest/gtest.h>

#include <string>

#include "driver/error_report.h"
#include "runtime/fatal.h"

namespace vm {
namespace {

// Compares the two Italian texts of the error report with complete expected strings, line ends
// included. One table turns a fatal stop into its report; the other test turns a count of badly
// shown entries into one line. Both texts send the user to the checker, with the folder passed in
// as its argument; the line below is that ending for DATI.
const std::string kCheck = "Per un controllo completo: versimacchinatore-vocab-check DATI\n";

TEST(ErrorReport, AFatalStopInItalianWithTheCheckerForTheVocabulary) {
    struct Case {
        const char* name;
        FatalStop stop;
        std::string written;
    };
    // A stop that names its entry opens with it; the others open with "arresto per errore". The
    // "in module" text is given in the first case but is absent from its report. FatalPlace::count
    // has no Italian cause, so the message stands in both positions, its escape byte written out
    // as \x1B.
    const Case cases[] = {
        {"a file that ended early",
         {"Input past end of file", " in module VOCABULA at address 0D00:0030",
          FatalPlace::readPastEnd, "DATI/Parole, riga 1000, elemento 1000",
          "Parole ha 999 parole, ne servono 1000", "DATI"},
         "versimacchinatore: DATI/Parole, riga 1000, elemento 1000: il file finisce prima del "
         "previsto (Input past end of file); Parole ha 999 parole, ne servono 1000\n" +
             kCheck},
        {"too few rhymes: the vocabulary that was loaded is to be checked",
         {"Too few rhymes", "", FatalPlace::noRhymeSetPossible},
         "versimacchinatore: arresto per errore: nessuna parola del vocabolario ha abbastanza "
         "rime (Too few rhymes)\n" +
             kCheck},
        {"too few phrases",
         {"Too few phrases", "", FatalPlace::phrasesExhausted},
         "versimacchinatore: arresto per errore: le frasi del vocabolario non bastano per la "
         "poesia (Too few phrases)\n" +
             kCheck},
        {"a fault of the program names no checker",
         {"Illegal function call", "", FatalPlace::negativeCount},
         "versimacchinatore: arresto per errore: errore interno (Illegal function call)\n"},
        {"memory that ran out anywhere",
         {"Out of memory", "", FatalPlace::outOfMemory},
         "versimacchinatore: arresto per errore: memoria esaurita (Out of memory)\n"},
        {"a message the table does not know is shown safe",
         {"Odd\x1b[2J", "", FatalPlace::count},
         "versimacchinatore: arresto per errore: Odd\\x1B[2J (Odd\\x1B[2J)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fatalStopReport(c.stop, "DATI"), c.written) << c.name;
    }
}

TEST(ErrorReport, EntriesShownWronglyAreOneLineNamingTheChecker) {
    // Starts with a space because it follows "mostra" directly.
    const std::string tail =
        " male (minuscole, caratteri UTF-8, virgolette non chiuse, voci vuote o troppo lunghe); "
        "per un controllo completo: versimacchinatore-vocab-check /usr/share/games/vm\n";
    // With no odd entry the report is empty, without even a line end.
    EXPECT_EQ(oddEntriesReport(0, "/usr/share/games/vm"), "");
    // One entry takes the singular "voce", twelve take "voci"; the rest of the line is the same.
    EXPECT_EQ(oddEntriesReport(1, "/usr/share/games/vm"),
              "versimacchinatore: il vocabolario ha 1 voce che lo schermo mostra" + tail);
    EXPECT_EQ(oddEntriesReport(12, "/usr/share/games/vm"),
              "versimacchinatore: il vocabolario ha 12 voci che lo schermo mostra" + tail);
}

}  // namespace
}  // namespace vm
