// Line building: gender and article class from a word's letters, and each line's draws of word,
// article, phrase and end mark.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "composer/composer.h"
#include "runtime/fatal.h"
#include "random_reference.h"
#include "test_devices.h"
#include "ui/poem_screen.h"

namespace vm {
namespace {

using test::fatalMessageOf;

using test::ConsoleFixture;
using test::Draw;
using test::ReferenceRandom;
using test::stateGiving;

// Checks how a line of the poem is made, from the word's letters up to the line on the screen. The
// first tests take gender and article class from spelling alone. The later ones look up a
// generator state that yields a chosen series of draws, start the fixture from it, build, and
// compare text, phrase and class. They also compare the final state with a reference generator
// moved on by the same number of draws, so one draw too many or too few fails even when the text
// is right.
TEST(ArticleClass, FromGenderAndFirstLetters) {
    struct Case {
        const char* name;
        const char* word;
        const char* gender;
        double articleClass;
    };
    const Case cases[] = {
        {"consonant then vowel", "CANE", "1", 1},
        {"two consonants", "SPECCHIO", "1", 2},
        {"masculine vowel", "ALBERO", "1", 3},
        {"feminine vowel", "ORA", "2", 4},
        {"feminine consonant", "CASA", "2", 5},
        {"feminine two consonants is 5, not 2", "STELLA", "2", 5},
        {"plural", "AMICI", "1", 6},
        {"plural with two consonants", "STUDENTI", "1", 6},
        {"H is a vowel, masculine", "HOTEL", "1", 3},
        {"H is a vowel, feminine", "HOSTESSA", "2", 4},
        {"H as second letter", "CHIOSCO", "1", 1},
        {"A then apostrophe is feminine", "CITTA'", "2", 5},
        {"feminine vowel with apostrophe", "UNIVERSITA'", "2", 4},
        {"I then apostrophe is never class 6", "COLIBRI'", "1", 1},
        {"apostrophe alone after a vowel", "A'", "2", 4},
        {"two apostrophes", "''", "1", 2},
        {"one-letter A", "A", "2", 4},
        {"one-letter I", "I", "1", 6},
        {"one-letter O", "O", "1", 3},
        {"one consonant has no second letter", "X", "1", 2},
        {"two letters ending in I", "HI", "1", 6},
        {"feminine starting with I", "IA", "2", 4},
        {"lower case matches no letter test", "casa", "1", 2},
        {"lower case plural", "amici", "1", 2},
        {"lower-case vowel before capitals", "aMICI", "1", 6},
        {"empty word", "", "1", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(genderCodeOf(c.word), c.gender) << c.name;
        EXPECT_EQ(articleClassOf(c.word), c.articleClass) << c.name;
    }
}

// The apostrophe sends the code to the letter before it, and here there is none. Two apostrophes
// pass, as the table above shows, because the first serves as that letter.
TEST(ArticleClass, ASingleApostropheIsAnIllegalFunctionCall) {
    EXPECT_EQ(fatalMessageOf([] { genderCodeOf("'"); }), "Illegal function call");
    EXPECT_EQ(fatalMessageOf([] { articleClassOf("'"); }), "Illegal function call");
}

// A small vocabulary with known contents. Its counts, 5 words and 3 phrases, are also the ranges
// in the draw helpers below; change one and the other must follow.
struct LineFixture : ConsoleFixture {
    Vocabulary vocabulary;
    Poem poem;
    LineFixture() {
        fillArticleTable(vocabulary.articles);
        // The fourth word is empty on purpose: fillWord(4) uses it to build a line without a word.
        const char* words[] = {"CASA", "AMICI", "SPECCHIO", "", "ORA"};
        // The tables count from 1, as the draws do, so fillWord(1) is CASA.
        for (std::size_t i = 0; i < std::size(words); ++i) vocabulary.words.text[i + 1] = words[i];
        vocabulary.words.wordCount = 5;
        const char* phrases[] = {"SOTTO IL CIELO", "CANTA", "DORME"};
        for (std::size_t i = 0; i < std::size(phrases); ++i) {
            vocabulary.phrases.text[i + 1] = phrases[i];
        }
        vocabulary.phrases.phraseCount = 3;
    }
};

// The draws of one line: INT(r * 5 + 1) for the fill word, INT(r * 2) for the article,
// INT(r * 3 + 1) for each phrase try, INT(r * 12 + 1) for the end mark.
Draw fillWord(double n) { return {5, 1, n}; }
// For a plural both values give a plural article: 0 gives GLI AMICI, 1 gives I AMICI.
Draw indefinite(bool yes) { return {2, 0, yes ? 1.0 : 0.0}; }
Draw phrase(double n) { return {3, 1, n}; }
// The position picks one of twelve marks: 1 is a semicolon, 4 a colon, 6 a question mark, while 9
// and 12 are both spaces.
Draw endMark(double position) { return {12, 1, position}; }

TEST(BuildLine, DrawsWordArticlePhraseAndEndMarkInOrder) {
    struct Case {
        const char* name;
        const char* word;  // the rhyme word handed out, or "" for none
        int line;
        double lineCount;
        std::map<int, double> phrases;  // phraseOfLine already set, earlier lines and later ones
        std::vector<Draw> draws;
        const char* text;
        double phraseOfLine, articleClass;
    };
    const Case cases[] = {
        {"rhyme word kept; a later line's old phrase does not count",
         "CASA",
         1,
         3,
         {{2, 2}},
         {indefinite(true), phrase(2), endMark(4)},
         "CANTA UNA CASA:",
         2,
         5},
        {"fill word drawn first",
         "",
         2,
         3,
         {{1, 1}},
         {fillWord(2), indefinite(false), phrase(3), endMark(9)},
         "DORME GLI AMICI ",
         3,
         6},
        {"phrase drawn again while an earlier line has it",
         "SPECCHIO",
         3,
         4,
         {{1, 1}, {2, 3}},
         {indefinite(false), phrase(1), phrase(3), phrase(1), phrase(2), endMark(1)},
         "CANTA LO SPECCHIO;",
         2,
         2},
        {"last line ends with a point and draws no end mark",
         "ORA",
         3,
         3,
         {{1, 1}, {2, 2}},
         {indefinite(false), phrase(3)},
         "DORME L' ORA.",
         3,
         4},
        {"as many phrases as lines: the last line takes the free one",
         "CASA",
         3,
         3,
         {{1, 2}, {2, 3}},
         {indefinite(false), phrase(2), phrase(3), phrase(2), phrase(1)},
         "SOTTO IL CIELO LA CASA.",
         1,
         5},
        {"an empty fill word",
         "",
         1,
         2,
         {},
         {fillWord(4), indefinite(true), phrase(1), endMark(2)},
         "SOTTO IL CIELO UNO .",
         1,
         2},
        {"one-line poem", "CASA", 1, 1, {}, {indefinite(false), phrase(3)}, "DORME LA CASA.", 3, 5},
        {"end mark 12 is a space",
         "SPECCHIO",
         1,
         2,
         {},
         {indefinite(true), phrase(2), endMark(12)},
         "CANTA UNO SPECCHIO ",
         2,
         2},
        {"end mark 6",
         "AMICI",
         1,
         2,
         {},
         {indefinite(true), phrase(1), endMark(6)},
         "SOTTO IL CIELO I AMICI?",
         1,
         6},
    };
    for (const Case& c : cases) {
        const auto start = stateGiving(c.draws);
        // The search may find no state; the test must stop here because the result is dereferenced
        // below.
        ASSERT_TRUE(start) << c.name;
        LineFixture f;
        f.poem.lineCount = c.lineCount;
        // The same field carries the rhyme word in and the finished line out. Empty means that no
        // rhyme word was handed out and a fill word must be drawn.
        f.poem.lineText[static_cast<std::size_t>(c.line)] = c.word;
        // No word has class 9, so the comparison below passes only if buildLine writes the class
        // anew.
        f.poem.articleClass[static_cast<std::size_t>(c.line)] = 9;  // from an earlier poem
        for (const auto& [k, p] : c.phrases) f.poem.phraseOfLine[static_cast<std::size_t>(k)] = p;
        f.random.state = *start;
        buildLine(f.random, f.vocabulary, f.poem, c.line);

        EXPECT_EQ(f.poem.lineText[static_cast<std::size_t>(c.line)], c.text) << c.name;
        EXPECT_EQ(f.poem.phraseOfLine[static_cast<std::size_t>(c.line)], c.phraseOfLine) << c.name;
        EXPECT_EQ(f.poem.articleClass[static_cast<std::size_t>(c.line)], c.articleClass) << c.name;
        // Ties the number of draws to the list: the last line, for example, must not draw an end
        // mark and throw it away.
        EXPECT_EQ(f.random.state,
                  ReferenceRandom(*start).stateAfter(static_cast<int>(c.draws.size())))
            << c.name;
    }
}

TEST(BuildLine, TooFewPhrasesStopsBeforeThePhraseDraw) {
    struct Case {
        const char* name;
        double phraseCount;
        const char* word;
        int line;
        int drawsBefore;  // values drawn before the stop: fill word and article
        const char* message;
    };
    const Case cases[] = {
        {"no phrases: line 1 may draw phrase 1", 0, "CASA", 1, 0, "(no fatal stop)"},
        {"no phrases: line 2 stops", 0, "CASA", 2, 1, "Too few phrases"},
        {"no phrases: line 2 stops after its fill word", 0, "", 2, 2, "Too few phrases"},
        {"two phrases: line 3 stops", 2, "ORA", 3, 1, "Too few phrases"},
        {"three phrases: line 3 draws", 3, "ORA", 3, 0, "(no fatal stop)"},
    };
    for (const Case& c : cases) {
        LineFixture f;
        f.vocabulary.phrases.phraseCount = c.phraseCount;
        // Makes the line under test the last one, which draws no end mark.
        f.poem.lineCount = c.line;
        // Earlier lines hold phrases 1, 2 and so on, all different, as in a poem built in order.
        for (int k = 1; k < c.line; ++k) f.poem.phraseOfLine[static_cast<std::size_t>(k)] = k;
        f.poem.lineText[static_cast<std::size_t>(c.line)] = c.word;
        // Any state will do: the draws before the stop are counted, and their values do not change
        // whether it comes.
        f.random.state = 777;
        EXPECT_EQ(fatalMessageOf([&] { buildLine(f.random, f.vocabulary, f.poem, c.line); }),
                  c.message)
            << c.name;
        // Where no stop is expected, the number of phrase tries depends on the state, so there is
        // no fixed count to compare.
        if (c.drawsBefore > 0) {
            EXPECT_EQ(f.random.state, ReferenceRandom(777).stateAfter(c.drawsBefore)) << c.name;
        }
    }
}

TEST(BuildLine, WithoutPhrasesTheLineStartsWithTheEmptyPhraseOne) {
    // The second draw has range 0: INT(r * 0 + 1) is 1 whatever r is, so any value fits, yet the
    // draw is still used up.
    const auto start = stateGiving({indefinite(false), {0, 1, 1}});
    ASSERT_TRUE(start);
    LineFixture f;
    f.vocabulary.phrases.phraseCount = 0;
    // The fixture filled this entry; it is cleared to stand for a vocabulary without phrases.
    f.vocabulary.phrases.text[1] = "";
    f.poem.lineCount = 1;
    f.poem.lineText[1] = "CASA";
    f.random.state = *start;
    buildLine(f.random, f.vocabulary, f.poem, 1);
    // The leading space is the one between phrase and article, kept although the phrase is empty.
    EXPECT_EQ(f.poem.lineText[1], " LA CASA.");
    EXPECT_EQ(f.poem.phraseOfLine[1], 1);
    EXPECT_EQ(f.random.state, ReferenceRandom(*start).stateAfter(2));
}

// Covers the whole loop: each line is built, then reported, and the report shows it on the screen
// before the next line follows.
TEST(BuildLines, BuildsAndShowsEachLineInTurn) {
    const auto start =
        stateGiving({indefinite(false), phrase(1), endMark(3),  // line 1: its rhyme word kept
                     fillWord(5), indefinite(true), phrase(1), phrase(2)});  // line 2: the last
    ASSERT_TRUE(start);
    LineFixture f;
    ModeFlags modes;
    modes.colourMode = kOn;
    f.poem.lineCount = 2;
    f.poem.lineText[1] = "CASA";
    f.random.state = *start;
    setCursor(f.console, 3, 1);
    std::vector<int> reported;
    ComposerProgress progress;
    // Stands in for the caller's hook: notes the order of the lines and shows each one at the
    // cursor, which starts at row 3.
    progress.lineFinished = [&](Poem& poem, int n) {
        reported.push_back(n);
        showPoemLine(f.console, poem, n, modes.colourMode);
    };
    buildLines(f.random, f.vocabulary, f.poem, progress);

    // The stored text now has ten spaces in front, which buildLine alone does not put there.
    EXPECT_EQ(f.poem.lineText[1], "          SOTTO IL CIELO LA CASA,");
    EXPECT_EQ(f.poem.lineText[2], "          CANTA UN' ORA.");
    EXPECT_EQ(f.row(3), test::padded("          SOTTO IL CIELO LA CASA,"));
    EXPECT_EQ(f.row(4), test::padded("          CANTA UN' ORA."));
    // The grid counts from 0: [2][10] is screen row 3, at the first letter after the ten spaces.
    EXPECT_EQ(f.console.grid[2][10].colour, 12);
    EXPECT_EQ(f.console.grid[3][10].colour, 11);
    EXPECT_EQ(f.console.row, 5);
    EXPECT_EQ(reported, (std::vector<int>{1, 2}));
    // Seven draws for both lines together, so showing them takes none.
    EXPECT_EQ(f.random.state, ReferenceRandom(*start).stateAfter(7));
}

}  // namespace
}  // namespace vm
