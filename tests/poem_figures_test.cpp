// The vocabulary checker's poems: composed as the program composes them, from clock readings
// spread over the day, and counted for their rhyme sounds and their poems on one ending.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/vocab_check/poem_figures.h"
#include "tools/vocab_check/targets.h"

namespace vm {
namespace {

// A vocabulary of the words given and 30 phrases (more than the longest poem's 21 lines).
std::unique_ptr<Vocabulary> vocabularyOf(const std::vector<std::string>& words) {
    auto v = std::make_unique<Vocabulary>();
    fillArticleTable(v->articles);
    for (int p = 1; p <= 30; ++p) v->phrases.text[static_cast<std::size_t>(p)] = "FRASE";
    v->phrases.phraseCount = 30;
    for (const std::string& w : words) {
        v->words.wordCount += 1;
        v->words.text[static_cast<std::size_t>(v->words.wordCount)] = w;
    }
    return v;
}

std::vector<std::string> family(const std::string& ending, int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i)
        words.push_back(std::string(1, static_cast<char>('B' + i)) + "AR" + ending);
    return words;
}

TEST(PoemFigures, TheClockReadingsAreFixedDistinctAndWithinTheDay) {
    std::set<int> readings;
    for (int n = 0; n < kPoemsPerMode; ++n) {
        const int reading = poemClockReading(n);
        EXPECT_GE(reading, 0);
        EXPECT_LT(reading, kHundredthsPerDay);
        readings.insert(reading);
    }
    EXPECT_EQ(readings.size(), static_cast<std::size_t>(kPoemsPerMode));
}

TEST(PoemFigures, OneEndingForAllWordsIsOneRhymeSoundAndEveryLongPoemOnIt) {
    const auto vocabulary = vocabularyOf(family("INO", 12));
    for (bool professional : {false, true}) {
        const ModePoems poems = composeModePoems(*vocabulary, professional);
        EXPECT_EQ(poems.stop, "") << professional;
        EXPECT_EQ(poems.poems, kPoemsPerMode) << professional;
        EXPECT_DOUBLE_EQ(poems.rhymeSounds, 1.0) << professional;
        EXPECT_GT(poems.longPoems, 0) << professional;
        EXPECT_EQ(poems.oneEndingPoems, poems.longPoems) << professional;
    }
}

TEST(PoemFigures, MoreFamiliesOfOneSizeAreMoreRhymeSounds) {
    // Four families of 2-letter endings of 8 words each: at most 4 sounds, and a poem's stanzas
    // seldom all land on one of them.
    std::vector<std::string> words;
    for (const char* ending : {"ONE", "ALE", "ERA", "OTTO"}) {
        for (const std::string& w : family(ending, 8)) words.push_back(w);
    }
    const ModePoems poems = composeModePoems(*vocabularyOf(words), false);
    EXPECT_EQ(poems.stop, "");
    EXPECT_GT(poems.rhymeSounds, 3.5);
    EXPECT_LE(poems.rhymeSounds, 4.0);
    EXPECT_LT(poems.oneEndingPoems, poems.longPoems);
}

TEST(PoemFigures, AVocabularyWithoutRhymeSetsStopsAtTheFirstPoem) {
    const auto vocabulary = vocabularyOf({"CASA", "LUNA", "SOLE", "MARE", "VINO", "PANE"});
    const ModePoems poems = composeModePoems(*vocabulary, false);
    EXPECT_EQ(poems.stop, "Too few rhymes");
    EXPECT_EQ(poems.stoppedAt, 1);
    EXPECT_EQ(poems.poems, 0);
}

}  // namespace
}  // namespace vm
