// What standard error tells after the end: a fatal stop in Italian with its file, place and
// likely cause and, for a fault of the vocabulary, the checker's command line; and the count of
// entries the screen showed wrongly.
#include <gtest/gtest.h>

#include <string>

#include "driver/error_report.h"
#include "runtime/fatal.h"

namespace vm {
namespace {

// The last line of a report whose fault lies in the vocabulary. DATI is the folder that the calls
// below pass as second argument; when no third argument names a command, the checker goes by its
// installed name.
const std::string kCheck = "Per un controllo completo: versimacchinatore-vocab-check DATI\n";

TEST(ErrorReport, AFatalStopInItalianWithTheCheckerForTheVocabulary) {
    struct Case {
        const char* name;
        FatalStop stop;
        std::string written;
    };
    // Only the first stop fills all six fields: its place in the file stands where the others have
    // "arresto per errore", its cause follows the message after a semicolon, and its module and
    // address text does not appear at all. The last case uses count, for which there is no Italian
    // explanation: the message itself fills that position too, and its escape byte must come out
    // as the four characters \x1B both times, so that a terminal does not obey it.
    const Case cases[] = {
        {"a file that ended early",
         {"Input past end of file", " in module VOCABULA at address 0D00:0030",
          FatalPlace::readPastEnd, "DATI/Parole, fine del file dopo la riga 999, elemento 1000",
          "Parole ha 999 parole, ne servono 1000", "DATI"},
         "versimacchinatore: DATI/Parole, fine del file dopo la riga 999, elemento 1000: il file "
         "finisce prima del previsto (Input past end of file); Parole ha 999 parole, ne servono "
         "1000\n" +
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

TEST(ErrorReport, TheCheckerIsNamedAsItRunsWhereTheProgramWasStarted) {
    struct Case {
        const char* name;
        const char* programFolder;
        const char* currentFolder;
        // False expects the bare command name, which a shell looks up in its search path; true
        // expects a path built from the two folders.
        bool checkerBeside;
        const char* command;
    };
    // A program folder below the current one is shortened: /src/vm/build/release seen from /src/vm
    // gives build/release. In the folder itself the ./ is needed, because a shell does not search
    // the current folder for a bare name. /src/vm2 shares its first letters with /src/vm but does
    // not lie below it, so the match has to end at a slash. An apostrophe cannot stand inside
    // single quotes, hence '\'': close, escaped apostrophe, reopen.
    const Case cases[] = {
        {"installed: no checker built beside the program", "/usr/games", "/home/ada", false,
         "versimacchinatore-vocab-check"},
        {"make run: the build tree below the current folder", "/src/vm/build/release", "/src/vm",
         true, "build/release/vocab-check"},
        {"started in the build folder itself", "/src/vm/build/release", "/src/vm/build/release",
         true, "./vocab-check"},
        {"started elsewhere: the whole path", "/src/vm/build/release", "/home/ada", true,
         "/src/vm/build/release/vocab-check"},
        {"a folder whose name only begins like the current one", "/src/vm2/build", "/src/vm", true,
         "/src/vm2/build/vocab-check"},
        {"a path a shell would split is quoted", "/home/ada/my vm/build", "/tmp", true,
         "'/home/ada/my vm/build/vocab-check'"},
        {"an apostrophe in the path", "/home/ada/l'albero/build", "/tmp", true,
         "'/home/ada/l'\\''albero/build/vocab-check'"},
        {"a current folder that cannot be told", "/src/vm/build/release", "", true,
         "/src/vm/build/release/vocab-check"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkerCommand(c.programFolder, c.currentFolder, c.checkerBeside), c.command)
            << c.name;
    }
    // A command given as third argument takes the place of the installed name in the closing line;
    // the folder still follows it.
    FatalStop stop{"File not found",     "",    FatalPlace::fileMissing, "DATI/Frasi",
                   "il file non esiste", "DATI"};
    EXPECT_EQ(fatalStopReport(stop, "DATI", "build/release/vocab-check"),
              "versimacchinatore: DATI/Frasi: file non trovato (File not found); il file non "
              "esiste\nPer un controllo completo: build/release/vocab-check DATI\n");
}

TEST(ErrorReport, EntriesShownWronglyAreOneLineNamingTheChecker) {
    const std::string tail =
        " male (minuscole, caratteri UTF-8, virgolette non chiuse, voci vuote o troppo lunghe); "
        "per un controllo completo: versimacchinatore-vocab-check /usr/share/games/vm\n";
    // No wrong entries must give an empty string, not a line that counts 0.
    EXPECT_EQ(oddEntriesReport(0, "/usr/share/games/vm"), "");
    // One entry takes the singular "voce" and 12 take "voci"; the verb "mostra" stays, as its
    // subject is the screen.
    EXPECT_EQ(oddEntriesReport(1, "/usr/share/games/vm"),
              "versimacchinatore: il vocabolario ha 1 voce che lo schermo mostra" + tail);
    EXPECT_EQ(oddEntriesReport(12, "/usr/share/games/vm"),
              "versimacchinatore: il vocabolario ha 12 voci che lo schermo mostra" + tail);
}

}  // namespace
}  // namespace vm
