// Rhyme sets: the seed and suffix draws, the strided scan and its three tests, the restart, the
// shuffle, the check that a set can be built at all, and the hand-out to the stanzas' lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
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
using test::ReferenceRandom;

WordList wordListOf(const std::vector<std::string>& words) {
    WordList list;
    for (std::size_t i = 0; i < words.size(); ++i) list.text[i + 1] = words[i];
    list.wordCount = static_cast<double>(words.size());
    return list;
}

// One attempt of a set as worked out by hand: the seed's position, the suffix length drawn, and
// the positions of the list whose words rhyme with that seed at that length (longer than the
// suffix, same ending, not the seed's text).
struct Attempt {
    double seedIndex;
    double suffixLength;
    std::set<int> rhymePositions;
    bool everyPosition = false;  // every stride 1, so the scan visits each position
};

struct ExpectedSet {
    std::vector<std::string> shuffled;  // slots 0 to rhymeCount after the shuffle
    std::uint32_t finalState;
};

// The draws of the attempts from the generator's state: each must draw its seed and suffix and,
// but for the last, gather fewer than 4 rhymes at the positions its strides visit; the last must
// gather 4 or more, and its set is then shuffled with two draws per swap.
std::optional<ExpectedSet> expectedSet(ReferenceRandom random,
                                       const std::vector<std::string>& words, double least,
                                       const std::vector<Attempt>& attempts) {
    const double wordCount = static_cast<double>(words.size());
    std::vector<std::string> set;
    for (std::size_t a = 0; a < attempts.size(); ++a) {
        const Attempt& attempt = attempts[a];
        if (random.draw(wordCount, 1) != attempt.seedIndex) return std::nullopt;
        const std::string& seed = words[static_cast<std::size_t>(attempt.seedIndex) - 1];
        if (random.draw(static_cast<double>(seed.size()) - 1, least) != attempt.suffixLength) {
            return std::nullopt;
        }
        set = {seed};
        for (double p = 0;;) {
            const double stride = random.draw(attempt.suffixLength, 1);
            if (attempt.everyPosition && stride != 1) return std::nullopt;
            p += stride;
            if (p > wordCount) break;
            if (attempt.rhymePositions.count(static_cast<int>(p)) != 0) {
                set.push_back(words[static_cast<std::size_t>(p) - 1]);
            }
        }
        const bool last = a + 1 == attempts.size();
        if ((set.size() - 1 >= 4) != last) return std::nullopt;
    }
    const double rhymeCount = static_cast<double>(set.size() - 1);
    for (int swap = 0; swap < rhymeCount; ++swap) {
        const double first = random.draw(rhymeCount + 1, 0);
        const double second = random.draw(rhymeCount + 1, 0);
        std::swap(set[static_cast<std::size_t>(first)], set[static_cast<std::size_t>(second)]);
    }
    return ExpectedSet{set, random.state()};
}

TEST(BuildRhymeSet, DrawsSeedSuffixStridesAndShuffleInOrder) {
    struct Case {
        const char* name;
        double professionalMode;
        std::vector<std::string> words;
        std::vector<Attempt> attempts;
        const char* rhymeSuffix;
    };
    const Case cases[] = {
        {"short word, seed copy and other ending rejected; a duplicate enters twice",
         kOff,
         {"MARE", "CARE", "E", "MARE", "DIRE", "CUORE", "MARA", "PURE", "PURE"},
         {{1, 2, {2, 5, 6, 8, 9}, true}},
         "RE"},
        {"suffix 3 with strides of 1 to 3; a word as long as the suffix rhymes",
         kOff,
         {"MARE", "AMORE", "ORE", "RE", "CUORE", "FIORE", "CARE", "DOLORE", "SUORE", "TORE",
          "CUORE", "ONORE"},
         {{5, 3, {2, 3, 6, 8, 9, 10, 12}}},
         "ORE"},
        {"two-letter seed: the suffix is the whole seed",
         kOff,
         {"RE", "MARE", "RE", "CARE", "DIRE", "PURE", "ERE", "MARA"},
         {{1, 2, {2, 4, 5, 6, 7}}},
         "RE"},
        {"fewer than 4 rhymes: a new seed, suffix and scan",
         kOff,
         {"SOLE", "MARE", "CARE", "DIRE", "PURE", "MOLE", "CUORE"},
         {{1, 2, {6}}, {2, 2, {3, 4, 5, 7}}},
         "RE"},
        {"a one-letter seed never gathers a rhyme",
         kOff,
         {"A", "MARE", "CARE", "DIRE", "PURE", "ERE", "BA"},
         {{1, 2, {}}, {3, 2, {2, 4, 5, 6}}},
         "RE"},
        {"professional mode: the suffix starts at 3",
         kOn,
         {"MARE", "CARE", "PARE", "RARE", "DARE", "DIRE", "ARE"},
         {{1, 3, {2, 3, 4, 5, 7}}},
         "ARE"},
        {"professional mode: a two-letter seed, and a suffix one longer than the seed, fail",
         kOn,
         {"ORE", "AMORE", "CUORE", "FIORE", "TORE", "RE"},
         {{6, 3, {}}, {1, 4, {}}, {1, 3, {2, 3, 4, 5}}},
         "ORE"},
    };
    for (const Case& c : cases) {
        const double least = 2 - c.professionalMode;
        const auto start = test::stateWhere([&](ReferenceRandom random) {
            return expectedSet(random, c.words, least, c.attempts).has_value();
        });
        ASSERT_TRUE(start) << c.name;
        const ExpectedSet expected =
            *expectedSet(ReferenceRandom(*start), c.words, least, c.attempts);

        ConsoleFixture f;
        const WordList words = wordListOf(c.words);
        ModeFlags modes;
        modes.professionalMode = c.professionalMode;
        RhymeSet set;
        set.setWords.fill("LEFT OVER");
        f.random.state = *start;
        buildRhymeSet(f.random, words, modes, set, {});

        const Attempt& last = c.attempts.back();
        EXPECT_EQ(f.random.state, expected.finalState) << c.name;
        EXPECT_EQ(set.seedWord, c.words[static_cast<std::size_t>(last.seedIndex) - 1]) << c.name;
        EXPECT_EQ(set.suffixLength, last.suffixLength) << c.name;
        EXPECT_EQ(set.rhymeSuffix, c.rhymeSuffix) << c.name;
        ASSERT_EQ(set.rhymeCount, static_cast<double>(expected.shuffled.size() - 1)) << c.name;
        const std::vector<std::string> shuffled(set.setWords.begin(),
                                                set.setWords.begin() + expected.shuffled.size());
        EXPECT_EQ(shuffled, expected.shuffled) << c.name;
    }
}

TEST(BuildRhymeSet, TooFewRhymesStopsBeforeAnyDraw) {
    struct Case {
        const char* name;
        double professionalMode;
        std::vector<std::string> words;
        bool possible;
    };
    const Case cases[] = {
        {"only 3 other words share an ending",
         kOff,
         {"MARE", "CARE", "DIRE", "PURE", "SOLE"},
         false},
        {"4 other words share an ending", kOff, {"MARE", "CARE", "DIRE", "PURE", "CUORE"}, true},
        {"copies of one word are not rhymes of it",
         kOff,
         {"MARE", "MARE", "MARE", "MARE", "MARE"},
         false},
        {"but 4 copies rhyme with another word",
         kOff,
         {"MARE", "MARE", "MARE", "MARE", "CARE"},
         true},
        {"a two-letter word is its own ending", kOff, {"RE", "MARE", "CARE", "DIRE", "PURE"}, true},
        {"one-letter words never count", kOff, {"E", "E", "E", "E", "E", "A"}, false},
        {"an empty list", kOff, {}, false},
        {"professional mode: three letters must match",
         kOn,
         {"MARE", "CARE", "PARE", "RARE", "DIRE"},
         false},
        {"professional mode: 4 words end in ARE",
         kOn,
         {"MARE", "CARE", "PARE", "RARE", "DARE"},
         true},
        {"professional mode: two-letter words never count",
         kOn,
         {"RE", "ORE", "AMORE", "CUORE", "FIORE"},
         false},
        {"without professional mode the same list is possible",
         kOff,
         {"MARE", "CARE", "PARE", "RARE", "DIRE"},
         true},
    };
    for (const Case& c : cases) {
        ConsoleFixture f;
        const WordList words = wordListOf(c.words);
        ModeFlags modes;
        modes.professionalMode = c.professionalMode;
        RhymeSet set;
        f.random.state = 12345;
        const std::string message =
            fatalMessageOf([&] { buildRhymeSet(f.random, words, modes, set, {}); });
        EXPECT_EQ(message, c.possible ? "(no fatal stop)" : "Too few rhymes") << c.name;
        if (!c.possible) {
            EXPECT_EQ(f.random.state, 12345u) << c.name;
        }
    }
}

// Devices that keep every state of row 1 that was shown.
class RowOneRecorder : public ReplayDevices {
public:
    using ReplayDevices::ReplayDevices;
    void show(const Grid& grid) override {
        std::string text;
        for (const Cell& cell : grid[0]) text += static_cast<char>(cell.character);
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    std::vector<std::string> shown;
};

struct HandOutFixture {
    RowOneRecorder devices;
    Console console;
    RandomSource random{4242};
    Clock clock{&devices};
    Poem poem;
    PoemShape shape;
    RhymeSet set;
    ModeFlags modes;
    double startTime = 43200;
    std::vector<std::pair<double, double>> reports;  // (stanza, filledStanzas) of each report
    ComposerProgress progress;
    // Every report is kept, and shown on the status line as the poem cycle shows it.
    explicit HandOutFixture(const ReplayScript& script) : devices(script) {
        setUpConsole(console, devices);
        progress.stanzaFinished = [this](double stanza, double filledStanzas) {
            reports.emplace_back(stanza, filledStanzas);
            showStanzaProgress(console, clock, stanza, filledStanzas, startTime);
        };
    }
    // linesPerStanza as drawn, dealt out as assignLinesToStanzas deals them.
    void shapeOf(const std::vector<double>& linesPerStanza,
                 const std::vector<double>& stanzaOfLine) {
        shape.stanzaCount = static_cast<double>(linesPerStanza.size());
        for (double n : linesPerStanza) shape.filledStanzas += n > 0 ? 1 : 0;
        poem.lineCount = static_cast<double>(stanzaOfLine.size());
        for (std::size_t j = 0; j < stanzaOfLine.size(); ++j) {
            poem.stanzaOfLine[j + 1] = stanzaOfLine[j];
        }
    }
};

const std::vector<std::string> kRhymingWords = {"MARE",  "CARE", "SOLE",  "DIRE", "MOLE", "PURE",
                                                "CUORE", "VOLE", "AMORE", "POLE", "RE",   "FIORE"};

// The sets buildRhymeSet gives, one after the other, from the fixture's random state.
std::vector<RhymeSet> setsFrom(RandomSource random, const WordList& words, const ModeFlags& modes,
                               int count, std::uint32_t& stateAfter) {
    std::vector<RhymeSet> sets(static_cast<std::size_t>(count));
    for (RhymeSet& set : sets) buildRhymeSet(random, words, modes, set, {});
    stateAfter = random.state;
    return sets;
}

TEST(BuildRhymeSet, ASetTooUnlikelyToComeStopsInsteadOfFreezing) {
    // Five long words share their last two letters among 995 one-letter words: a set is possible
    // only when one of the five is drawn as the seed with a two-letter suffix and the strides land
    // on the other four, which takes millions of attempts on average.
    std::vector<std::string> list(995, "A");
    for (int i = 0; i < 5; ++i) list.push_back(std::string(200, 'Q') + std::string(i, 'B') + "ZZ");
    const WordList words = wordListOf(list);
    ConsoleFixture f;
    ModeFlags modes;
    RhymeSet set;
    f.random.state = 12345;
    EXPECT_EQ(fatalMessageOf([&] { buildRhymeSet(f.random, words, modes, set, {}); }),
              "Too few rhymes");
}

TEST(BuildRhymeSet, ALongSearchReportsEveryHundredAttemptsAndEndsWhenTheReportRaises) {
    // The same unlikely set: all 10,000 attempts are made, reported 100 times; a report that
    // raises ends the search at once.
    std::vector<std::string> list(995, "A");
    for (int i = 0; i < 5; ++i) list.push_back(std::string(200, 'Q') + std::string(i, 'B') + "ZZ");
    const WordList words = wordListOf(list);
    ModeFlags modes;
    struct Ended {};
    struct Case {
        const char* name;
        int raiseAt;  // the report that raises; 0 for none
        int reports;
        double attempts;
    };
    const Case kCases[] = {
        {"reported every hundred attempts", 0, 100, 10'001},
        {"the first report that raises ends it", 1, 1, 100},
        {"a later report ends it there", 7, 7, 700},
    };
    for (const Case& c : kCases) {
        ConsoleFixture f;
        f.random.state = 12345;
        RhymeSet set;
        int reports = 0;
        ComposerProgress progress;
        progress.stillSeeking = [&] {
            if (++reports == c.raiseAt) throw Ended{};
        };
        try {
            buildRhymeSet(f.random, words, modes, set, progress);
        } catch (const Ended&) {
        } catch (const FatalStop&) {}
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(set.attempts, c.attempts) << c.name;
    }
}

TEST(HandOutRhymes, CoversStanzaNumbersOneToFilledStanzasOnly) {
    HandOutFixture f(test::frozenClock());
    f.shapeOf({2, 0, 3}, {1, 3, 1, 3, 3});
    ASSERT_EQ(f.shape.filledStanzas, 2);
    const WordList words = wordListOf(kRhymingWords);
    std::uint32_t stateAfter = 0;
    const std::vector<RhymeSet> sets = setsFrom(f.random, words, f.modes, 2, stateAfter);

    handOutRhymes(f.random, words, f.modes, f.poem, f.shape, f.set, f.progress);

    // Stanza number 2 has no lines: its set is built and thrown away; stanza 3 is never reached.
    EXPECT_EQ(f.random.state, stateAfter);
    EXPECT_EQ(f.reports, (std::vector<std::pair<double, double>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(f.poem.lineText[1], sets[0].setWords[0]);
    EXPECT_EQ(f.poem.lineText[3], sets[0].setWords[1]);
    for (int j : {2, 4, 5}) EXPECT_EQ(f.poem.lineText[j], "") << "line " << j;
}

TEST(HandOutRhymes, GivesEachStanzaItsSetInLineOrderAndShowsTheProgress) {
    HandOutFixture f(test::clockScript(test::kNoon, 1000));  // ten seconds between readings
    f.shapeOf({2, 3}, {1, 2, 1, 2, 2});
    const WordList words = wordListOf(kRhymingWords);
    std::uint32_t stateAfter = 0;
    const std::vector<RhymeSet> sets = setsFrom(f.random, words, f.modes, 2, stateAfter);

    f.startTime = 43200 - 2.5;
    handOutRhymes(f.random, words, f.modes, f.poem, f.shape, f.set, f.progress);

    EXPECT_EQ(f.random.state, stateAfter);
    EXPECT_EQ(f.poem.lineText[1], sets[0].setWords[0]);
    EXPECT_EQ(f.poem.lineText[3], sets[0].setWords[1]);
    EXPECT_EQ(f.poem.lineText[2], sets[1].setWords[0]);
    EXPECT_EQ(f.poem.lineText[4], sets[1].setWords[1]);
    EXPECT_EQ(f.poem.lineText[5], sets[1].setWords[2]);
    const std::vector<std::string> expected = {
        test::padded(""),
        test::padded(" 1 / 3   Tempo:    2.5 sec "),
        test::padded(" 2 / 3   Tempo:   12.5 sec "),
    };
    EXPECT_EQ(f.devices.shown, expected);
    EXPECT_EQ(f.console.row, 2);
    EXPECT_EQ(f.console.column, 1);
}

TEST(HandOutRhymes, FiveLinesTakeEveryWordOfAFourRhymeSet) {
    // Every complete set holds all five words: each rhymes with the other four on "RE" only.
    const std::vector<std::string> five = {"MARE", "CARE", "DIRE", "PURE", "CUORE"};
    HandOutFixture f(test::frozenClock());
    f.shapeOf({5}, {1, 1, 1, 1, 1});
    const WordList words = wordListOf(five);
    handOutRhymes(f.random, words, f.modes, f.poem, f.shape, f.set, f.progress);
    EXPECT_EQ(f.set.rhymeCount, 4);
    std::vector<std::string> given(f.poem.lineText.begin() + 1, f.poem.lineText.begin() + 6);
    for (std::size_t j = 0; j < given.size(); ++j) EXPECT_EQ(given[j], f.set.setWords[j]);
    std::sort(given.begin(), given.end());
    std::vector<std::string> sorted = five;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(given, sorted);
}

}  // namespace
}  // namespace vm
