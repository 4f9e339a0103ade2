// What makes the composer's poems read well: the figures that vocab-check holds a vocabulary to,
// beyond what the program itself needs of the files (the capacities and counts of
// vocabulary/vocabulary.h and composer/poem.h). Missing one is a warning, not a fault.
#pragma once

#include <cstddef>
#include <string_view>

#include "composer/composer.h"
#include "vocabulary/vocabulary.h"

namespace vm {

// Fewer phrases than this, and the poems soon repeat them (the program needs one for each line of
// its longest poem, kMostLines, and holds kPhraseCapacity).
inline constexpr int kMinPhrases = 180;
// The second file adds words of its own to the first file's, up to its capacity, and no word
// stands twice in the two: a word that comes back is collected by every rhyme scan that visits it,
// and rhymes with itself.
inline constexpr int kMaxSecondWords = kWordCapacity - kFirstFileWords;
inline constexpr int kMinDistinctWords = 1000;
static_assert(kMinDistinctWords <= kFirstFileWords,
              "the first file's words, all distinct, reach the count");
// A masculine noun that begins with a vowel or H takes L' or UN: UN ELEFANTE reads right, but
// L' ELEFANTE shows the composer's space after the apostrophe, so such nouns stay few. (A
// feminine one shows it after both of its articles, L' and UN'.)
inline constexpr int kMaxMasculineVowelFirst = 60;
inline constexpr std::size_t kMaxPhraseLength = 40;
inline constexpr std::size_t kMaxWordLength = 16;
// The rhyme families by the last 2 letters: none should end more than this share of the words, or
// a poem's rhymes come back to it too often, and at least this many should hold a rhyme set or
// more.
inline constexpr double kMaxFamilyShare = 0.12;
inline constexpr int kMinFamilies = 24;
// The suffixes whose words rhyme by the suffix alone (diminutives, augmentatives, trades): their
// rhymes all sound alike, and they should end at most this share of the words.
inline constexpr std::string_view kSuffixFamilies[] = {"INO", "INA",  "ETTO", "ETTA",
                                                       "ONE", "TORE", "AIO",  "AIA"};
inline constexpr double kMaxSuffixShare = 0.60;
inline constexpr double kMinCoverageAt3 = 95.0;  // percent of words with enough 3-letter rhymes
// The chance that two words of a rhyme set truly rhyme, at the shortest ending of normal mode
// (2 letters) and of professional mode (3 letters).
inline constexpr double kMinTrueRhymeAt2 = 0.95;
inline constexpr double kMinTrueRhymeAt3 = 0.98;
inline constexpr std::size_t kWorstGroupsShown = 5;
// The shares of all the lines the composer can build that must be endecasillabi, and
// endecasillabi with the classical accent.
inline constexpr double kMinVerse = 0.95;
inline constexpr double kMinClassical = 0.90;
inline constexpr std::size_t kOffMetreShown = 20;  // entries off the metre listed by name
// Phrases: a phrase's last word (its verb) may end at most this many phrases, and similes (a
// phrase ending in COME or QUANTO) make at most this share of them.
inline constexpr int kMaxSameEnding = 2;
inline constexpr double kMaxSimileShare = 0.10;

// The poems the checker composes, per mode, and what their rhymes should show. The effective
// number of rhyme sounds is exp of the entropy of the 2-letter endings of the lines' words: as
// many sounds as the lines would have if each came equally often. A poem of kLongPoemLines lines
// or more has "one ending" when a single ending of 3 letters ends kOneEndingShare of its lines or
// more; such poems should be at most this share of those long poems, per mode.
inline constexpr int kPoemsPerMode = 300;
inline constexpr double kMinRhymeSounds = 14;
inline constexpr int kLongPoemLines = 6;
inline constexpr double kOneEndingShare = 0.60;
inline constexpr double kMaxOneEndingPoemsNormal = 0.16;
inline constexpr double kMaxOneEndingPoemsProfessional = 0.22;

}  // namespace vm
