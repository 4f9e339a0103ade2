// Loading the vocabulary: the article table, the three files in their order, their capacities,
// and every way a load fails.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "temp_dir.h"
#include "test_devices.h"
#include "composer/composer.h"
#include "vocabulary/vocabulary.h"

namespace vm {
namespace {

using test::numberedLines;
using test::TempDir;

// The three files of a DATI folder; a file left empty (nullopt) is not written at all.
struct VocabularyFiles {
    // nullopt and "" are different inputs: the first leaves the file missing and gives "File not
    // found", the second creates an empty file and gives "Input past end of file". The cases fill
    // these members by position, so their order must stay phrases, first words, second words.
    std::optional<std::string> frasi;
    std::optional<std::string> parole;
    std::optional<std::string> parole2;
    bool folder = true;  // false: no DATI folder at all
};

// What one load left behind, kept so that a test can look at it after the temporary folder is out
// of reach. A stopped load still carries the counts reached by then, which is how the tests see
// how far reading got.
struct LoadResult {
    std::string failure;  // the fatal stop's message, "" when the load returned
    std::string where;    // the fatal stop's file and place, after the folder and its slash
    std::string cause;
    bool namesFolder = false;  // the stop names the loaded folder for the checker
    // Allocated before the load starts and filled in place, so entries stored before a fatal stop
    // remain readable.
    std::unique_ptr<Vocabulary> vocabulary = std::make_unique<Vocabulary>();
    // The -1 here and below stands for "not measured"; loadFrom overwrites both values whether the
    // load returned or stopped.
    int foreground = -1;  // the console's colour when the load returned or stopped
    int filesLeftOpen = -1;
};

// Writes the given files into a new temporary folder, runs the real load on it and turns a
// FatalStop into plain fields. Any other exception passes through and fails the test that called.
LoadResult loadFrom(const VocabularyFiles& files) {
    TempDir dir;
    // Created on its own so that a DATI folder lacking some or all of its files can be tested. The
    // case without a folder must also leave the three files at nullopt, or there would be
    // something to write under DATI.
    if (files.folder) std::filesystem::create_directory(dir.path() / "DATI");
    if (files.frasi) dir.write("DATI/Frasi", *files.frasi);
    if (files.parole) dir.write("DATI/Parole", *files.parole);
    if (files.parole2) dir.write("DATI/Parole2", *files.parole2);

    // A new console for each load puts the colour back to its set-up value, so a colour of 15
    // afterwards means that this load never changed it.
    test::ConsoleFixture f;
    LoadResult result;
    try {
        loadVocabulary(f.console, *result.vocabulary, (dir.path() / "DATI").string());
    } catch (const FatalStop& stop) {
        result.failure = stop.message;
        const std::string folder = (dir.path() / "DATI").string();
        // The temporary path is no fixed text, so it is cut off before comparing:
        // "<folder>/Parole, fine del file" becomes "Parole, fine del file". rfind with position 0
        // matches only at the very start. A stop that names another place gets the "elsewhere: "
        // mark, which no expected text has, so it cannot pass unnoticed.
        result.where = stop.where.rfind(folder + "/", 0) == 0 ? stop.where.substr(folder.size() + 1)
                                                              : "elsewhere: " + stop.where;
        result.cause = stop.cause;
        result.namesFolder = stop.vocabularyFolder == folder;
    }
    // Read after the try block so that both outcomes are measured. By now the load's local objects
    // are destroyed, by its return or by stack unwinding, so a file still counted as open has
    // really been left open.
    result.foreground = f.console.foreground;
    result.filesLeftOpen = test::openFilesUnder(dir.path());
    return result;
}

// The words P1 to P1000, one to a line: just what the first word file must supply. Tests about the
// other files use it to get past Parole, and words from Parole2 then start at index 1001.
const std::string kThousandWords = numberedLines("P", 1000);

// The table holds two runs of slots, seven apart: class c has its definite article at c and its
// indefinite one at c + 7. ORA is class 4, so L' is in slot 4 and UN' in slot 11.
TEST(ArticleTable, EachClassGetsItsDefiniteArticleAndSevenSlotsOnItsIndefinitePartner) {
    // The six article classes with a word of each and the articles it may take.
    struct Case {
        const char* word;
        double articleClass;
        const char* definite;
        const char* indefinite;
    };
    const Case cases[] = {
        {"CANE", 1, "IL", "UN"}, {"SPECCHIO", 2, "LO", "UNO"}, {"ALBERO", 3, "L'", "UN"},
        {"ORA", 4, "L'", "UN'"}, {"CASA", 5, "LA", "UNA"},     {"AMICI", 6, "GLI", "I"},
    };
    ArticleTable articles;
    fillArticleTable(articles);
    for (const Case& c : cases) {
        // ASSERT, because the class serves as the index below: with a wrong class the two slot
        // checks would compare the articles of another word.
        ASSERT_EQ(articleClassOf(c.word), c.articleClass) << c.word;
        const auto slot = static_cast<std::size_t>(c.articleClass);
        EXPECT_EQ(articles.text[slot], c.definite) << c.word;
        EXPECT_EQ(articles.text[slot + 7], c.indefinite) << c.word;
    }
    // Classes run from 1 to 6, so slot 0 and its partner 0 + 7 belong to no class and must stay
    // empty.
    EXPECT_EQ(articles.text[0], "") << "slot 0 is never read";
    EXPECT_EQ(articles.text[7], "") << "slot 7 is never read";
}

TEST(LoadVocabulary, FillsEveryTableInFileOrder) {
    // Traced by item: the spaces around SECONDA go, quotes keep the comma inside TERZA, CON
    // VIRGOLA, and the bare comma splits QUARTA and QUINTA into two entries. The blank line is an
    // entry of its own and the repeated PRIMA FRASE is stored again. That makes 7 before the
    // asterisk.
    const LoadResult r = loadFrom({
        "PRIMA FRASE\r\n  SECONDA  \r\n\"TERZA, CON VIRGOLA\"\r\nQUARTA,  QUINTA\r\n\r\n"
        "PRIMA FRASE\r\n*\r\nMAI LETTA\r\n",
        kThousandWords,
        "ALFA\r\nBETA\r\n*\r\nGAMMA\r\n",
    });
    ASSERT_EQ(r.failure, "");
    const Vocabulary& v = *r.vocabulary;

    ArticleTable articles;
    fillArticleTable(articles);
    EXPECT_EQ(v.articles.text, articles.text) << "the load fills the article table";

    EXPECT_EQ(v.phrases.phraseCount, 7);
    // Indexed like the table, from 1. Slot 0 is unused, while the "" at 6 is a real entry that
    // came from the blank line.
    const char* phrases[] = {"",       "PRIMA FRASE", "SECONDA", "TERZA, CON VIRGOLA",
                             "QUARTA", "QUINTA",      "",        "PRIMA FRASE"};
    for (int n = 0; n <= 7; ++n)
        EXPECT_EQ(v.phrases.text[static_cast<std::size_t>(n)], phrases[n]) << n;
    EXPECT_EQ(v.phrases.text[8], "") << "nothing after the terminator is read";

    // 1000 words from Parole plus ALFA and BETA. The asterisk ends Parole2 without being counted,
    // and GAMMA after it is not loaded.
    EXPECT_EQ(v.words.wordCount, 1002);
    EXPECT_EQ(v.words.text[0], "");
    // ASSERT ends the test at the first wrong word; a list shifted by one would otherwise report
    // up to a thousand failures.
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(v.words.text[static_cast<std::size_t>(i)], "P" + std::to_string(i)) << i;
    }
    EXPECT_EQ(v.words.text[1001], "ALFA");
    EXPECT_EQ(v.words.text[1002], "BETA");
    EXPECT_EQ(v.words.text[1003], "");

    EXPECT_EQ(r.foreground, 7);
    EXPECT_EQ(r.filesLeftOpen, 0);
}

TEST(LoadVocabulary, FirstWordFileGivesExactlyItsFirstThousandItems) {
    // A star is an ordinary word here, and the items past the thousandth are never read.
    const LoadResult r = loadFrom({
        "A\r\n*\r\n",
        numberedLines("P", 499) + "*\r\n" + numberedLines("Q", 505) + "\"NON CHIUSA",
        "*\r\n",
    });
    ASSERT_EQ(r.failure, "");
    const WordList& words = r.vocabulary->words;
    // P1 to P499 take 499 slots, the asterisk slot 500 and Q1 to Q500 the rest. Q501 to Q505 and
    // the unclosed quote stay behind, and since Parole2 holds only its terminator the count stays
    // at 1000.
    EXPECT_EQ(words.wordCount, 1000);
    EXPECT_EQ(words.text[499], "P499");
    EXPECT_EQ(words.text[500], "*");
    EXPECT_EQ(words.text[501], "Q1");
    EXPECT_EQ(words.text[1000], "Q500");
    EXPECT_EQ(words.text[1001], "");
}

// The files are read in the order Frasi, Parole, Parole2, so the counts and the colour together
// show at which stage a load stopped.
TEST(LoadVocabulary, CapacitiesLimitsAndFailures) {
    const std::string phrases = "A\r\n*\r\n";
    const std::string noTerminator = "A\r\nB\r\n";
    struct Case {
        const char* name;
        VocabularyFiles files;
        const char* failure;
        double phraseCount;  // as loaded when the load returned or stopped
        // After a stop this is not the number of words stored: it is already 1000 when Parole is
        // missing or has only 999 items. Parole2 then adds one for each word, so two words without
        // a terminator leave 1002.
        double wordCount;
        int foreground;  // 15 from the console's set-up until the phrases are loaded
    };
    // The limits are 200 phrases and 2000 words, of which 1000 come from Parole. A terminator
    // takes no slot: 200 phrases and an asterisk load, while a 201st phrase stops the load with
    // the count still at 200.
    const Case cases[] = {
        {"phrase file with its terminator first",
         {"*\r\nA\r\n", kThousandWords, "*\r\n"},
         "",
         0,
         1000,
         7},
        {"terminator with spaces around it",
         {"A\r\n   *  \r\nB\r\n", kThousandWords, "*\r\n"},
         "",
         1,
         1000,
         7},
        {"200 phrases fill the list",
         {numberedLines("F", 200) + "*\r\n", kThousandWords, "*\r\n"},
         "",
         200,
         1000,
         7},
        {"the 201st phrase does not fit",
         {numberedLines("F", 201) + "*\r\n", kThousandWords, "*\r\n"},
         "Subscript out of range",
         200,
         0,
         15},
        {"phrase file without terminator",
         {noTerminator, kThousandWords, "*\r\n"},
         "Input past end of file",
         2,
         0,
         15},
        {"empty phrase file", {"", kThousandWords, "*\r\n"}, "Input past end of file", 0, 0, 15},
        {"first word file of 1000 lines, the last without line end",
         {phrases, numberedLines("P", 999) + "P1000", "*\r\n"},
         "",
         1,
         1000,
         7},
        {"first word file of 999 items",
         {phrases, numberedLines("P", 999), "*\r\n"},
         "Input past end of file",
         1,
         1000,
         7},
        {"second word file of 1000 words fills the list",
         {phrases, kThousandWords, numberedLines("S", 1000) + "*\r\n"},
         "",
         1,
         2000,
         7},
        {"the second file's 1001st word does not fit",
         {phrases, kThousandWords, numberedLines("S", 1001) + "*\r\n"},
         "Subscript out of range",
         1,
         2000,
         7},
        {"second word file without terminator",
         {phrases, kThousandWords, noTerminator},
         "Input past end of file",
         1,
         1002,
         7},
        {"empty second word file",
         {phrases, kThousandWords, ""},
         "Input past end of file",
         1,
         1000,
         7},
        {"no DATI folder",
         {std::nullopt, std::nullopt, std::nullopt, false},
         "Path not found",
         0,
         0,
         15},
        {"no phrase file", {std::nullopt, kThousandWords, "*\r\n"}, "File not found", 0, 0, 15},
        {"no first word file", {phrases, std::nullopt, "*\r\n"}, "File not found", 1, 1000, 7},
        {"no second word file",
         {phrases, kThousandWords, std::nullopt},
         "File not found",
         1,
         1000,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = loadFrom(c.files);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.vocabulary->phrases.phraseCount, c.phraseCount);
        EXPECT_EQ(r.vocabulary->words.wordCount, c.wordCount);
        EXPECT_EQ(r.foreground, c.foreground);
        // Holds for the failing cases too: a fatal stop in the middle of a file must still close
        // it.
        EXPECT_EQ(r.filesLeftOpen, 0);
    }
}

TEST(LoadVocabulary, AFailureTellsTheFileWhereReadingStoppedAndTheLikelyCause) {
    const std::string phrases = numberedLines("FRASE ", 3) + "*\r\n";
    const std::string noWords = "*\r\n";
    struct Case {
        const char* name;
        VocabularyFiles files;
        // The item is the one being asked for when reading stopped, counted from 1 within its own
        // file: Parole2 with two words stops at elemento 3, not 1003. With the open quote, UNA is
        // item 1 and the quote takes everything from DUE to the end as item 2, so the end of file
        // is met at item 3.
        const char* where;
        // Compared as a whole. When two causes apply they are joined by "; ", with the missing
        // asterisk first.
        const char* cause;
    };
    const Case cases[] = {
        {"Parole one word short",
         {phrases, numberedLines("P", 999), noWords},
         "Parole, fine del file dopo la riga 999, elemento 1000",
         "Parole ha 999 parole, ne servono 1000"},
        {"Frasi without its asterisk",
         {numberedLines("FRASE ", 3), kThousandWords, noWords},
         "Frasi, fine del file dopo la riga 3, elemento 4",
         "manca l'asterisco (*) che chiude l'elenco"},
        {"Parole2 without its asterisk",
         {phrases, kThousandWords, "UNA\r\nDUE\r\n"},
         "Parole2, fine del file dopo la riga 2, elemento 3",
         "manca l'asterisco (*) che chiude l'elenco"},
        // The line feeds are dropped: the three lines and the asterisk are one item.
        {"Frasi with LF line ends",
         {"UNA\nDUE\nTRE\n*\n", kThousandWords, noWords},
         "Frasi, fine del file dopo la riga 4, elemento 2",
         "le righe finiscono con il solo LF, servono CR LF"},
        // Read well, but the file ends before its terminator.
        {"Frasi with CR line ends and no asterisk",
         {"UNA\rDUE\r", kThousandWords, noWords},
         "Frasi, fine del file dopo la riga 2, elemento 3",
         "manca l'asterisco (*) che chiude l'elenco; le righe finiscono con il solo CR"},
        {"a quote in Parole2 that is never closed",
         {phrases, kThousandWords, "UNA\r\n\"DUE\r\n*\r\n"},
         "Parole2, fine del file dopo la riga 3, elemento 3",
         "le virgolette aperte alla riga 2 non si chiudono"},
        {"UTF-8 in Frasi without its asterisk",
         {"CITT\u00c0\r\n", kThousandWords, noWords},
         "Frasi, fine del file dopo la riga 1, elemento 2",
         "manca l'asterisco (*) che chiude l'elenco; il file contiene caratteri UTF-8, servono "
         "caratteri del code page 437"},
        {"an empty Frasi",
         {"", kThousandWords, noWords},
         "Frasi, file vuoto, elemento 1",
         "manca l'asterisco (*) che chiude l'elenco"},
        {"201 phrases",
         {numberedLines("FRASE ", 201) + "*\r\n", kThousandWords, noWords},
         "Frasi, riga 201, elemento 201",
         "Frasi ha pi\u00f9 di 200 frasi prima dell'asterisco"},
        {"no Parole", {phrases, std::nullopt, noWords}, "Parole", "il file non esiste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = loadFrom(c.files);
        // Only asks that the load stopped; which message belongs to which failure is checked in
        // the capacities test.
        EXPECT_NE(r.failure, "");
        EXPECT_EQ(r.where, c.where);
        EXPECT_EQ(r.cause, c.cause);
        EXPECT_TRUE(r.namesFolder);
    }
}

TEST(LoadVocabulary, EntriesTheScreenShowsWronglyAreLoadedAndCounted) {
    struct Case {
        const char* name;
        std::string phrases;  // before the terminator; the words are plain capitals
        // Counts entries, not faults: the lower-case word with a UTF-8 letter has two faults and
        // still adds one.
        int odd;
    };
    // The row limit is tried on both sides: 60 characters add nothing, 61 add one. The lone byte
    // \xb7 is not a valid UTF-8 sequence, so it is taken as a code page 437 character and not
    // counted.
    const Case cases[] = {
        {"capitals only", "UNA FRASE\r\nL'ALTRA, \"CON VIRGOLA\"\r\n", 0},
        {"a lower-case letter", "UNA Frase\r\n", 1},
        {"UTF-8 bytes", "CITT\u00c0\r\n", 1},
        {"a code page 437 byte alone is no UTF-8", "CITT\xb7\r\n", 0},
        {"an empty entry", "UNA\r\n\r\nDUE\r\n", 1},
        {"61 characters: longer than a row", std::string(61, 'X') + "\r\n", 1},
        {"60 characters fill a row", std::string(60, 'X') + "\r\n", 0},
        {"one entry, two faults, counted once", "citt\u00e0\r\n", 1},
        {"three at once", "a\r\nb\r\n\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The terminator is added here and the words are plain capitals, so the count comes from
        // the phrases alone.
        const LoadResult r = loadFrom({c.phrases + "*\r\n", kThousandWords, "*\r\n"});
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.vocabulary->oddEntries, c.odd);
    }
    // In Parole, of which exactly 1000 items are read, an open quote takes the rest of the file.
    const LoadResult open =
        loadFrom({"UNA\r\n*\r\n", numberedLines("P", 999) + "\"APERTA\r\nRESTO\r\n", "*\r\n"});
    // The open quote is item 1000 and swallows RESTO, yet the thousand items are complete and the
    // load returns. In Frasi or Parole2 the same quote would swallow the asterisk and stop the
    // load. Here the oddEntries count is the only trace of it.
    EXPECT_EQ(open.failure, "");
    EXPECT_EQ(open.vocabulary->oddEntries, 1);
}

// On Linux a directory can be opened for reading and only the read itself fails, so a successful
// open does not prove that the name is a file. The expected message also keeps this case apart
// from a missing file.
TEST(LoadVocabulary, AFolderInPlaceOfAFileCannotBeRead) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "DATI" / "Frasi");
    test::ConsoleFixture f;
    Vocabulary vocabulary;
    std::string failure;
    try {
        loadVocabulary(f.console, vocabulary, (dir.path() / "DATI").string());
    } catch (const FatalStop& stop) {
        failure = stop.message;
    }
    EXPECT_EQ(failure, "Path/File access error");
}

// The current directory's DATI wins whenever the name is there at all, so that a broken DATI
// still ends in its own fatal stop instead of silently reading the installed copy.
TEST(VocabularyFolder, CurrentDirectoryFirstThenTheInstalledFolder) {
    // What the name DATI is in the current directory. Only none may lead to the installed folder.
    enum class Entry { none, folder, file, danglingLink, emptyFolder };
    struct Case {
        const char* name;
        Entry dati;
        const char* installed;
        const char* expected;
    };
    const Case cases[] = {
        {"DATI folder", Entry::folder, "/opt/vm/data", "DATI"},
        {"empty DATI folder", Entry::emptyFolder, "/opt/vm/data", "DATI"},
        {"DATI is a file", Entry::file, "/opt/vm/data", "DATI"},
        {"DATI is a link to nothing", Entry::danglingLink, "/opt/vm/data", "DATI"},
        {"no DATI: the installed folder", Entry::none, "/opt/vm/data", "/opt/vm/data"},
        {"no DATI and nothing installed", Entry::none, "", "DATI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        switch (c.dati) {
            case Entry::none:
                break;
            case Entry::folder:
                dir.write("DATI/Frasi", "*\r\n");
                break;
            case Entry::emptyFolder:
                std::filesystem::create_directory(dir.path() / "DATI");
                break;
            case Entry::file:
                dir.write("DATI", "FRASI\r\n");
                break;
            case Entry::danglingLink:
                // std::filesystem::exists follows links and answers false for this one. To get
                // DATI here, the choice must look at the link itself and not at its target.
                std::filesystem::create_symlink("MANCANTE", dir.path() / "DATI");
                break;
        }
        // Declared after dir, so it is destroyed before it; keep this order, as the process is
        // working inside that directory.
        test::InDirectory inside(dir.path());
        // The answer DATI is a relative name, so it is only good while the current directory stays
        // the same.
        EXPECT_EQ(vocabularyFolder(c.installed), c.expected);
    }
}

// Joins the choice of folder and the load: the current directory has no DATI, so the files come
// from the installed folder. They lie directly in it, with no DATI level between.
TEST(VocabularyFolder, TheInstalledVocabularyLoadsFromAnyDirectory) {
    TempDir installed;
    installed.write("Frasi", "UNA FRASE\r\n*\r\n");
    installed.write("Parole", kThousandWords);
    installed.write("Parole2", "ALFA\r\n*\r\n");
    TempDir elsewhere;
    test::InDirectory inside(elsewhere.path());
    test::ConsoleFixture f;
    auto vocabulary = std::make_unique<Vocabulary>();
    loadVocabulary(f.console, *vocabulary, vocabularyFolder(installed.path().string()));
    EXPECT_EQ(vocabulary->phrases.phraseCount, 1);
    EXPECT_EQ(vocabulary->phrases.text[1], "UNA FRASE");
    EXPECT_EQ(vocabulary->words.wordCount, 1001);
    EXPECT_EQ(vocabulary->words.text[1001], "ALFA");
}

// Does not settle which name vocabularyFolder returns here. Neither DATI nor MANCANTE exists, so
// the load must end in the same fatal stop for both.
TEST(VocabularyFolder, NeitherDatiNorTheInstalledFolderIsPathNotFound) {
    TempDir dir;
    test::InDirectory inside(dir.path());
    test::ConsoleFixture f;
    auto vocabulary = std::make_unique<Vocabulary>();
    std::string failure;
    try {
        loadVocabulary(f.console, *vocabulary,
                       vocabularyFolder((dir.path() / "MANCANTE").string()));
    } catch (const FatalStop& stop) {
        failure = stop.message;
    }
    EXPECT_EQ(failure, "Path not found");
}

// The names of the vocabulary's files where other parts of the system write them out, for want of
// a way to take them from vocabulary.h: each copy names the files the program reads, in its
// order. A part that comes to take them from there leaves this table.
TEST(VocabularyFiles, EveryCopyOfTheirNamesIsTheProgramsOwn) {
    struct Copy {
        const char* file;     // in the source tree
        const char* pattern;  // the copy, its three names caught
    };
    // The delimiter re is needed because the first pattern itself contains )", which would end a
    // plain raw string early. Each pattern must have three groups, since found[1] to found[3] are
    // read below.
    const Copy copies[] = {
        {"web/boot.js", R"re(const vocabulary = \["([^"]+)", "([^"]+)", "([^"]+)"\])re"},
        {"bench/run.sh", R"re(for f in (\S+) (\S+) (\S+); do)re"},
    };
    // Compared element by element, so a copy with the right names in another order fails too.
    const std::vector<std::string> names = {kPhraseFile, kFirstWordFile, kSecondWordFile};
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.file);
        std::ifstream in(std::string(VM_SOURCE_DIR) + "/" + copy.file);
        ASSERT_TRUE(in) << "cannot read the file";
        // Kept in a named string because the matches in found are iterators into it; it must live
        // as long as they are read.
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, std::regex(copy.pattern)))
            << "no copy of the names: one that takes them from vocabulary.h leaves the table";
        // The extra parentheses keep the macro from taking the commas between the braces as
        // separators of its own arguments.
        EXPECT_EQ((std::vector<std::string>{found[1], found[2], found[3]}), names);
    }
}

}  // namespace
}  // namespace vm
