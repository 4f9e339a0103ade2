// The poem's shape: the stanza and line draws with their retries, and the round-robin dealing of
// lines to stanzas.
#include <gtest/gtest.h>

#include <vector>

#include "composer/composer.h"
#include "random_reference.h"
#include "test_devices.h"

namespace vm {
namespace {

using test::Draw;
using test::ReferenceRandom;
using test::stateGiving;

using test::clockScript;
using test::kNoon;

// One set of state per case. The clock keeps a pointer to the devices, so the devices must be
// declared before it. The start time begins at -1, which no clock reading here gives, so a draw
// that failed to store it would show.
struct ShapeFixture {
    // A clock that moves on one whole second per reading, so every reading differs and is exact.
    ReplayDevices devices{clockScript(kNoon, 100)};
    RandomSource random;
    Clock clock{&devices};
    Poem poem;
    PoemShape shape;
    double startTime = -1;
};

// INT(r * 5 + 1) stanzas, then INT(r * 6) lines for each.
std::vector<Draw> attempt(const std::vector<double>& lines) {
    // Each Draw holds the factor, the added offset and the wanted result. For {3, 0, 2, 4} the
    // list is {5, 1, 4}, {6, 0, 3}, {6, 0, 0}, {6, 0, 2}, {6, 0, 4}: the stanza count first, then
    // one draw per stanza, empty ones too.
    std::vector<Draw> draws{{5, 1, static_cast<double>(lines.size())}};
    for (double n : lines) draws.push_back({6, 0, n});
    return draws;
}

// The order matters, because the generator has to give the first attempt's values before the
// second's.
std::vector<Draw> joined(std::vector<Draw> first, const std::vector<Draw>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Dealing goes through slots 1 to 5 in turn and passes those with no lines left. With {3, 0, 2, 4}
// two rounds give 1, 3, 4 and 1, 3, 4, the third gives 1 and 4 because stanza 3 is used up, and
// the last line goes to 4.
TEST(AssignLinesToStanzas, DealsRoundRobinOverAllFiveSlots) {
    struct Case {
        const char* name;
        std::vector<double> linesPerStanza;
        std::vector<double> stanzaOfLine;
    };
    const Case cases[] = {
        {"3, 0, 2, 4", {3, 0, 2, 4}, {1, 3, 4, 1, 3, 4, 1, 4, 4}},
        {"1, 5", {1, 5}, {1, 2, 2, 2, 2, 2}},
        {"0, 0, 4: all in stanza 3", {0, 0, 4}, {3, 3, 3, 3}},
        {"2, 1: passes the empty slots 3 to 5 and wraps", {2, 1}, {1, 2, 1}},
        {"1, 0, 0, 0, 3: wraps after slot 5 back to 5", {1, 0, 0, 0, 3}, {1, 5, 5, 5}},
        {"one line", {0, 1}, {2}},
        {"5, 5, 5, 5, 1", {5, 5, 5, 5, 1}, {1, 2, 3, 4, 5, 1, 2, 3, 4, 1, 2,
                                            3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Poem poem;
        PoemShape shape;
        shape.stanzaCount = static_cast<double>(c.linesPerStanza.size());
        for (std::size_t s = 0; s < c.linesPerStanza.size(); ++s) {
            // Stanza and line slots count from 1, so element 0 of the case's list belongs in slot
            // 1.
            shape.linesPerStanza[s + 1] = c.linesPerStanza[s];
            poem.lineCount += c.linesPerStanza[s];
        }
        assignLinesToStanzas(poem, shape);
        const std::vector<double> dealt(poem.stanzaOfLine.begin() + 1,
                                        poem.stanzaOfLine.begin() + 1 + c.stanzaOfLine.size());
        EXPECT_EQ(dealt, c.stanzaOfLine) << c.name;
        // Slots past the last line must stay 0, the mark of a line without a stanza.
        for (std::size_t j = c.stanzaOfLine.size() + 1; j <= kLineSlots; ++j) {
            EXPECT_EQ(poem.stanzaOfLine[j], 0) << c.name << " slot " << j;
        }
        // Dealing counts each stanza down to 0, so code that needs the drawn line counts must read
        // them before this call.
        for (int s = 1; s <= kStanzaSlots; ++s) EXPECT_EQ(shape.linesPerStanza[s], 0) << c.name;
    }
}

TEST(DrawPoemShape, AcceptedFirstAttemptTakesOneDrawPerStanzaAfterTheStanzaCount) {
    struct Case {
        const char* name;
        std::vector<double> lines;
        double lineCount, filledStanzas;
    };
    const Case cases[] = {
        {"3, 0, 2, 4", {3, 0, 2, 4}, 9, 3},
        {"one stanza of one line", {1}, 1, 1},
        {"21 lines are accepted", {5, 5, 5, 5, 1}, 21, 5},
        {"empty stanzas between", {0, 2, 0, 0, 1}, 3, 2},
    };
    for (const Case& c : cases) {
        // The search finds a generator state from which the wanted draws follow in order. Without
        // such a state the case could not be set up, hence the assertion before it is used.
        const auto start = stateGiving(attempt(c.lines));
        ASSERT_TRUE(start) << c.name;
        ShapeFixture f;
        f.random.state = *start;
        // With the case {1}, stanzas 2 to 5 must drop from 4 to 0 although no draw is made for
        // them.
        f.shape.linesPerStanza.fill(4);  // left over from an earlier poem
        drawPoemShape(f.random, f.clock, f.poem, f.shape, f.startTime);

        const int draws = 1 + static_cast<int>(c.lines.size());
        // Comparing the generator's state also catches a surplus draw that leaves the shape right
        // but would shift every later random choice. {3, 0, 2, 4} takes 1 + 4 = 5 draws.
        EXPECT_EQ(f.random.state, ReferenceRandom(*start).stateAfter(draws)) << c.name;
        EXPECT_EQ(f.shape.stanzaCount, static_cast<double>(c.lines.size())) << c.name;
        for (int s = 1; s <= kStanzaSlots; ++s) {
            const std::size_t slot = static_cast<std::size_t>(s - 1);
            const double drawn = slot < c.lines.size() ? c.lines[slot] : 0;
            EXPECT_EQ(f.shape.linesPerStanza[s], drawn) << c.name << " stanza " << s;
        }
        EXPECT_EQ(f.poem.lineCount, c.lineCount) << c.name;
        EXPECT_EQ(f.shape.filledStanzas, c.filledStanzas) << c.name;
        // Noon is 12 * 3600 = 43200 seconds, the first reading of the scripted clock.
        EXPECT_EQ(f.startTime, 43200.0) << c.name;
        EXPECT_EQ(f.devices.clockReadings(), 1) << c.name;
    }
}

// A shape is accepted with 1 to 21 lines. A total of 0 or 22 and more repeats the whole attempt,
// the stanza count and the clock reading included.
TEST(DrawPoemShape, EmptyAndOverlongShapesAreDrawnAgainWithANewStartTime) {
    struct Case {
        const char* name;
        std::vector<double> rejected, accepted;
    };
    const Case cases[] = {
        {"one stanza without lines", {0}, {2, 3}},
        {"five empty stanzas", {0, 0, 0, 0, 0}, {1}},
        {"22 lines", {5, 5, 5, 5, 2}, {4}},
        {"25 lines", {5, 5, 5, 5, 5}, {3}},
    };
    for (const Case& c : cases) {
        const auto start = stateGiving(joined(attempt(c.rejected), attempt(c.accepted)));
        ASSERT_TRUE(start) << c.name;
        ShapeFixture f;
        f.random.state = *start;
        drawPoemShape(f.random, f.clock, f.poem, f.shape, f.startTime);

        // The 2 stands for the two stanza count draws. Rejecting {0} and then accepting {2, 3}
        // takes 2 + 1 + 2 = 5 draws.
        const int draws = 2 + static_cast<int>(c.rejected.size() + c.accepted.size());
        EXPECT_EQ(f.random.state, ReferenceRandom(*start).stateAfter(draws)) << c.name;
        EXPECT_EQ(f.shape.stanzaCount, static_cast<double>(c.accepted.size())) << c.name;
        double lines = 0, filled = 0;
        for (int s = 1; s <= kStanzaSlots; ++s) {
            const std::size_t slot = static_cast<std::size_t>(s - 1);
            // Nothing of the rejected attempt may remain: after {5, 5, 5, 5, 2} and then {4},
            // stanzas 2 to 5 must be 0.
            const double drawn = slot < c.accepted.size() ? c.accepted[slot] : 0;
            EXPECT_EQ(f.shape.linesPerStanza[s], drawn) << c.name << " stanza " << s;
            lines += drawn;
            filled += drawn > 0 ? 1 : 0;
        }
        EXPECT_EQ(f.poem.lineCount, lines) << c.name;
        EXPECT_EQ(f.shape.filledStanzas, filled) << c.name;
        // The second reading of a clock that moves one second per reading.
        EXPECT_EQ(f.startTime, 43201.0) << c.name;
        EXPECT_EQ(f.devices.clockReadings(), 2) << c.name;
    }
}

TEST(DrawPoemShape, ClearsEveryLineSlotButKeepsTheArticleClasses) {
    const auto start = stateGiving(attempt({2}));
    ASSERT_TRUE(start);
    ShapeFixture f;
    // Every slot gets leftovers, since the new poem has only two lines and would not overwrite the
    // others by itself.
    for (int i = 1; i <= kLineSlots; ++i) {
        f.poem.lineText[i] = "          FRASE LA CASA;";
        f.poem.stanzaOfLine[i] = 3;
        f.poem.phraseOfLine[i] = 7;
        f.poem.articleClass[i] = 4;
    }
    f.poem.lineCount = 21;
    f.shape.filledStanzas = 5;
    f.random.state = *start;
    drawPoemShape(f.random, f.clock, f.poem, f.shape, f.startTime);

    // The old count of 21 must be replaced, not added to, or the total would be 23.
    EXPECT_EQ(f.poem.lineCount, 2);
    EXPECT_EQ(f.shape.filledStanzas, 1);
    for (int i = 1; i <= kLineSlots; ++i) {
        EXPECT_EQ(f.poem.lineText[i], "") << "slot " << i;
        EXPECT_EQ(f.poem.stanzaOfLine[i], 0) << "slot " << i;
        EXPECT_EQ(f.poem.phraseOfLine[i], 0) << "slot " << i;
        EXPECT_EQ(f.poem.articleClass[i], 4) << "slot " << i;
    }
}

}  // namespace
}  // namespace vm
