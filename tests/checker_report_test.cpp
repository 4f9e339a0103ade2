// The vocabulary checker's report: a figure beside its limit, one finding for each line at its
// first fault, the findings in their sections, the verdict, and the raw format's line ends and
// accented letters in UTF-8 each told once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/report.h"

namespace vm {
namespace {

// Feeds small tables of cases to the checker's report and format functions and compares the
// Italian text they give, character for character, so a reworded message has to be changed here
// too. Findings go into a Report, which counts them and drops those hidden by an earlier fault;
// printFindings, verdictLine and reportLineText then turn what is left into text. Each case starts
// with a fresh Report, because counts and hidden lines would otherwise carry over into the next
// one. The two tests of accented letters and line ends start from raw bytes, written as escapes so
// that the encoding of this source cannot alter them.
TEST(CheckerReport, AFigureReadsOtherwiseThanTheLimitItBreaks) {
    struct Case {
        const char* name;
        double figure;
        double limit;
        bool asPercent;
        const char* figureShown;
        const char* limitShown;
    };
    // 0.9499 to three decimals would read 0,950, the same as its limit, so both sides gain a
    // decimal: 0,9499 against 0,9500. Likewise 170 of 999 is 17.017 %, which one decimal would
    // show as 17,0%. A figure equal to its limit keeps the usual decimals, since no further
    // decimal could tell the two apart.
    const Case cases[] = {
        {"far from the limit: the decimals asked", 0.409, 0.95, false, "0,409", "0,950"},
        {"rounded to the limit: one decimal more", 0.9499, 0.95, false, "0,9499", "0,9500"},
        {"a share of 170 words in 999 against 17 %", 100.0 * 170 / 999, 17.0, true, "17,02%",
         "17,00%"},
        {"a share just over its limit", 100.0 * 160 / 1330, 12.0, true, "12,03%", "12,00%"},
        {"on the limit itself: as asked", 12.0, 12.0, true, "12,0%", "12,0%"},
    };
    for (const Case& c : cases) {
        const FigureAndLimit shown =
            c.asPercent ? percentAgainstLimit(c.figure, c.limit) : againstLimit(c.figure, c.limit);
        EXPECT_EQ(shown.figure, c.figureShown) << c.name;
        EXPECT_EQ(shown.limit, c.limitShown) << c.name;
    }
}

TEST(CheckerReport, ALineIsToldOnceAtItsFirstFaultAndTheFaultsComeFirst) {
    Report report;
    report.warning("DATI/Parole", 4, "genere", "a warning before any fault");
    report.fault("DATI/Parole", 7, "caratteri", "the fault of line 7");
    report.warning("DATI/Parole", 7, "ortografia", "hidden by the fault of its line");
    report.fault("DATI/Parole", 7, "maiuscole", "hidden too");
    report.warning("DATI/Frasi", 7, "doppione", "another file's line 7");
    report.fault("DATI/Parole", 0, "numero", "the file as a whole");
    report.warning("DATI/Parole", 0, "rime", "not hidden: no line");
    report.note("lists.txt", 3, "sillabe", "a note");
    // Hidden findings are left out of the counts as well as the text: three faults were reported
    // but two count, and four warnings but three count.
    EXPECT_EQ(report.faults, 2);
    EXPECT_EQ(report.warnings, 3);
    EXPECT_EQ(report.notes, 1);
    std::ostringstream out;
    printFindings(report, out);
    EXPECT_EQ(out.str(),
              "Errori: il programma non pu\u00f2 usare il vocabolario cos\u00ec com'\u00e8 (si "
              "fermerebbe, leggerebbe un file diversamente dalle sue righe o mostrerebbe male una "
              "voce).\n"
              "DATI/Parole:7: errore: caratteri: the fault of line 7\n"
              "DATI/Parole: errore: numero: the file as a whole\n"
              "\n"
              "Avvisi: il programma usa il vocabolario, ma le poesie si leggono peggio.\n"
              "DATI/Parole:4: avviso: genere: a warning before any fault\n"
              "DATI/Frasi:7: avviso: doppione: another file's line 7\n"
              "DATI/Parole: avviso: rime: not hidden: no line\n"
              "\n"
              "Note sugli elenchi di parole, non sul vocabolario.\n"
              "lists.txt:3: nota: sillabe: a note\n"
              "\n");
}

TEST(CheckerReport, TheVerdictSaysWhetherTheProgramCanUseTheVocabulary) {
    struct Case {
        const char* name;
        int faults;
        int warnings;
        int checksFailed;
        const char* verdict;
    };
    // A check that failed outranks everything else in the verdict and has its own count: one fault
    // and one failed check give 1 errore, not 2. The numbers also cover the Italian forms for
    // none, one and several: nessun avviso, 1 avviso, 5 avvisi.
    const Case cases[] = {
        {"nothing found", 0, 0, 0,
         "vocab-check: nessun errore, nessun avviso: ogni regola \u00e8 rispettata"},
        {"warnings only: usable", 0, 1, 0,
         "vocab-check: nessun errore, 1 avviso: il programma pu\u00f2 usare questo vocabolario; "
         "gli avvisi dicono che cosa renderebbe migliori le poesie"},
        {"a fault", 2, 5, 0,
         "vocab-check: 2 errori, 5 avvisi: il programma non pu\u00f2 usare questo vocabolario "
         "cos\u00ec com'\u00e8"},
        {"a check not made", 1, 0, 1,
         "vocab-check: controllo incompleto (1 controllo non riuscito); 1 errore, nessun avviso"},
    };
    for (const Case& c : cases) {
        Report report;
        for (int i = 0; i < c.faults; ++i) report.fault("F", 0, "r", "x");
        for (int i = 0; i < c.warnings; ++i) report.warning("F", 0, "r", "x");
        for (int i = 0; i < c.checksFailed; ++i) report.checkFailed("F", 0, "r", "x");
        EXPECT_EQ(verdictLine("vocab-check", report), c.verdict) << c.name;
    }
}

TEST(CheckerFormat, AccentedLettersInUtf8AreNamedOnceWithTheirWrittenForm) {
    struct Case {
        const char* name;
        std::string text;
        bool utf8;
        std::vector<std::string> letters;  // letter, then written form
    };
    // Having UTF-8 and having letters to name are separate answers: the quotation mark is valid
    // UTF-8 yet gives an empty list. A lone 0x85, or 0xC3 with nothing after it, is not a whole
    // UTF-8 character and gives neither.
    const Case cases[] = {
        {"a final capital E grave", "CANAP\xC3\x88", true, {"\xC3\x88", "E'"}},
        {"each letter once, in order",
         "CITT\xC3\x80 E CAFF\xC3\x88 \xC3\x88 \xC3\x80",
         true,
         {"\xC3\x80", "A'", "\xC3\x88", "E'"}},
        {"a quotation mark in UTF-8 is no letter",
         "\xE2\x80\x9C"
         "CASA",
         true,
         {}},
        {"a byte of code page 437 is no UTF-8", "CITT\x85", false, {}},
        {"a lead byte without its follower", "CITT\xC3", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasUtf8(c.text), c.utf8) << c.name;
        // Each letter and its written form are laid out flat, so one comparison checks the pairs,
        // their order and the absence of repeats: two different letters make four strings, however
        // often they occur.
        std::vector<std::string> named;
        for (const Utf8Letter& l : utf8LettersOf(c.text)) {
            named.push_back(l.letter);
            named.push_back(l.written);
        }
        EXPECT_EQ(named, c.letters) << c.name;
    }
}

TEST(CheckerFormat, LineEndsThatJoinLinesAreFaultsTheRestWarnings) {
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
        std::vector<std::string> told;  // each finding as the report prints it
    };
    const Case cases[] = {
        {"carriage return and line feed", "UNA\r\nDUE\r\n*\r\n", true, {}},
        {"a line feed alone joins its line to the next",
         "UNA\nDUE\r\n*\r\n",
         true,
         {"Frasi:1: errore: fine riga: la riga finisce con il solo LF: il programma la unisce "
          "alla seguente; servono CR LF"}},
        {"a line feed alone after the last line joins nothing",
         "UNA\r\nDUE\r\n*\n",
         true,
         {"Frasi:3: avviso: fine riga: l'ultima riga finisce con il solo LF: il programma la "
          "legge, ma le righe finiscono con CR LF"}},
        {"line feeds alone on every line: one item",
         "UNA\nDUE\n*\n",
         false,
         {"Frasi:1: errore: fine riga: tutte le 3 righe finiscono con il solo LF: il programma "
          "leggerebbe il file come una voce sola e si fermerebbe; servono CR LF (le voci non "
          "sono controllate)"}},
        {"carriage returns alone: read as line ends",
         "UNA\rDUE\r*\r",
         true,
         {"Frasi:1: avviso: fine riga: la riga finisce con il solo CR (e altre 2 delle 3): il "
          "programma la legge, ma le righe finiscono con CR LF"}},
        {"no line end after the last line",
         "UNA\r\nDUE\r\n*",
         true,
         {"Frasi:3: avviso: fine riga: l'ultima riga non finisce con CR LF: il programma la "
          "legge, ma una riga scritta dopo le si unirebbe"}},
        {"lines after the terminator are not judged", "UNA\r\n*\r\nminuscola\r\n", true, {}},
        {"one message for a line of several faults",
         "gatto, CITT\xC3\x80\r\n*\r\n",
         true,
         {"Frasi:1: errore: caratteri: \"gatto, CITT\\xC3\\x80\": scrivere \xC3\x80 come A' (in "
          "UTF-8 lo schermo mostra ogni lettera accentata come due segni)"}},
    };
    for (const Case& c : cases) {
        VocabFile file;
        file.name = "Frasi";
        file.label = "Frasi";
        Report report;
        // The result tells whether the entries can still be checked, not whether the bytes are
        // free of faults: a single lone LF is a fault, yet the file stays readable. It is false
        // just for the file whose every line ends in LF alone.
        EXPECT_EQ(checkRawBytes(file, c.bytes, report), c.readable) << c.name;
        std::vector<std::string> told;
        for (const ReportLine& line : report.lines) told.push_back(reportLineText(line));
        // Comparing the whole list also catches a finding too many, as when a line with several
        // faults is told more than once.
        EXPECT_EQ(told, c.told) << c.name;
    }
}

}  // namespace
}  // namespace vm
