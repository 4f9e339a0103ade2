// The vocabulary checker's rule for the nouns that begin with a vowel or H: a masculine one takes
// L' or UN and is counted against a limit, a feminine one is told on its own line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/targets.h"
#include "tools/vocab_check/words.h"
#include "vocabulary/vocabulary.h"

namespace vm {
namespace {

// The masculine words A-ONE, B-ONE, ... made distinct by two letters after the vowel.
std::vector<Word> masculineVowelWords(int count) {
    // The two middle letters are the digits of i in base 20, written from B to U: 0 gives OBBONE,
    // 19 gives OBUONE and 20 gives OCBONE. The first digit may run on to Z, so the words stay in
    // capitals for counts up to 500.
    std::vector<Word> words;
    for (int i = 0; i < count; ++i) {
        std::string text = "O";
        text += static_cast<char>('B' + i / 20);
        text += static_cast<char>('B' + i % 20);
        text += "ONE";
        // Every word gets a line of its own, counted from 1, because the report hides later
        // findings on a line that has a fault and keeps 0 for the whole file.
        words.push_back({text, "DATI/Parole", i + 1});
    }
    return words;
}

// Picks the findings of the one rule under test, so that findings of checkWords under other rules
// do not disturb the counts. The pointers lead into report.lines: the report must outlive them and
// take no new finding while they are in use.
std::vector<const ReportLine*> beginningWarnings(const Report& report) {
    std::vector<const ReportLine*> found;
    for (const ReportLine& line : report.lines) {
        if (line.rule == "iniziale") found.push_back(&line);
    }
    return found;
}

TEST(CheckerWords, MasculineNounsOfAVowelAreCountedAgainstTheirLimit) {
    ArticleTable articles;
    fillArticleTable(articles);
    const Lists lists;
    struct Case {
        const char* name;
        int masculine;
        bool warned;
    };
    // The limit itself is still allowed and the first word beyond it brings the warning. Both
    // cases are built from the constant, so they follow it when it changes.
    const Case cases[] = {
        {"one, like UN ELEFANTE", 1, false},
        {"as many as the limit", kMaxMasculineVowelFirst, false},
        {"one past the limit", kMaxMasculineVowelFirst + 1, true},
    };
    for (const Case& c : cases) {
        Report report;
        WordFigures figures;
        checkWords(masculineVowelWords(c.masculine), articles, lists, "DATI/Parole2", figures,
                   report);
        EXPECT_EQ(figures.masculineVowelFirst, c.masculine) << c.name;
        const std::vector<const ReportLine*> warned = beginningWarnings(report);
        // An ASSERT, since the lines below read warned[0], which does not exist when the list is
        // empty.
        ASSERT_EQ(warned.size(), c.warned ? 1u : 0u) << c.name;
        if (c.warned) {
            EXPECT_EQ(warned[0]->line, 0) << c.name;
            // rfind from position 0 can match only at the very start, so this checks that the
            // message opens with the count.
            EXPECT_EQ(warned[0]->what.rfind(std::to_string(c.masculine) +
                                                " nomi maschili cominciano con una vocale o con H",
                                            0),
                      0u)
                << warned[0]->what;
        }
    }
}

TEST(CheckerWords, AFeminineNounOfAVowelIsToldOnItsLine) {
    ArticleTable articles;
    fillArticleTable(articles);
    const Lists lists;
    Report report;
    WordFigures figures;
    checkWords({{"ALTALENA", "DATI/Parole", 7}, {"HOTEL", "DATI/Parole", 8}}, articles, lists,
               "DATI/Parole2", figures, report);
    EXPECT_EQ(figures.feminineVowelFirst, 1);
    EXPECT_EQ(figures.masculineVowelFirst, 1);
    const std::vector<const ReportLine*> warned = beginningWarnings(report);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0]->line, 7);
    EXPECT_NE(warned[0]->what.find("L' o UN'"), std::string::npos) << warned[0]->what;
}

}  // namespace
}  // namespace vm
