// The poem composer: the shape, the rhyme sets and the building of each line. Every random
// value comes from the run's random source, in a fixed order within a poem. The composer shows
// nothing itself: it reports its progress, and the driver connects the report to the screen.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "composer/mode_flags.h"
#include "composer/poem.h"
#include "runtime/clock.h"
#include "runtime/random_source.h"
#include "vocabulary/vocabulary.h"

namespace vm {

// The rhymes a set needs besides its seed word: a stanza has up to 5 lines, one word each.
inline constexpr int kLeastRhymes = 4;

// The words gathered for one stanza: slot 0 the seed word, slots 1 to rhymeCount its rhymes,
// all shuffled together.
struct RhymeSet {
    std::array<std::string, kWordCapacity + 1> setWords;
    double rhymeCount = 0;  // kLeastRhymes or more once the set is complete
    std::string seedWord;   // the word the rhymes were sought for
    double suffixLength =
        0;  // trailing characters a rhyme shares with the seed; the longest stride
    std::string rhymeSuffix;  // the last suffixLength characters of the seed word
    double attempts = 0;      // seeds the last build drew before its set was complete
    // Whether any set can be built from the run's word list (which never changes), for the
    // shortest suffix 2 and 3: 1 yes, 0 no, -1 not yet known.
    std::array<int, 4> possibleWithSuffix{-1, -1, -1, -1};
};

// What the composer reports while it works; either may be left empty.
struct ComposerProgress {
    // Called when stanza number `stanza` (1 to filledStanzas) has its rhyme words.
    std::function<void(double stanza, double filledStanzas)> stanzaFinished;
    // Called when line n of the poem is complete in poem.lineText[n], which the callee may
    // change (the poem screen keeps it indented).
    std::function<void(Poem& poem, int n)> lineFinished;
    // Called now and then while a rhyme set is sought, which with a large word list can take
    // long; it may raise, to end the program in the middle of the search.
    std::function<void()> stillSeeking;
};

// Notes startTime, clears the poem and draws stanza and line counts until the poem has 1 to 21
// lines.
void drawPoemShape(RandomSource& random, Clock& clock, Poem& poem, PoemShape& shape,
                   double& startTime);
// Deals the poem's lines out to its stanzas, one line per stanza in turn.
void assignLinesToStanzas(Poem& poem, PoemShape& shape);

// Whether any seed can ever gather kLeastRhymes rhymes of at least `least` last characters: some
// word of at least `least` characters must have kLeastRhymes other positions in the list holding
// a different word of at least that length with the same last `least` characters.
bool rhymeSetPossible(const WordList& words, std::size_t least);

// Builds a shuffled set of the seed and kLeastRhymes or more words that share their ending with a
// random seed word, telling progress.stillSeeking every kRhymeAttemptsPerReport attempts.
void buildRhymeSet(RandomSource& random, const WordList& words, const ModeFlags& modes,
                   RhymeSet& set, const ComposerProgress& progress);
inline constexpr int kRhymeAttemptsPerReport = 100;
// For stanza numbers 1 to filledStanzas: builds a set, gives its words to that stanza's lines and
// reports the stanza finished.
void handOutRhymes(RandomSource& random, const WordList& words, const ModeFlags& modes, Poem& poem,
                   const PoemShape& shape, RhymeSet& set, const ComposerProgress& progress);

// "1" for masculine, "2" for feminine, from the word's last letter.
std::string genderCodeOf(const std::string& word);
// The article class 1 to 6 of a word, from its gender and first letters.
double articleClassOf(const std::string& word);
// Completes line i: word (when it has none), article, phrase, end mark.
void buildLine(RandomSource& random, const Vocabulary& vocabulary, Poem& poem, int i);
// Builds every line in order and reports each as soon as it is complete.
void buildLines(RandomSource& random, const Vocabulary& vocabulary, Poem& poem,
                const ComposerProgress& progress);

}  // namespace vm
