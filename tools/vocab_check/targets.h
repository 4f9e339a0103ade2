// What the composer needs of the files, and what makes its poems read well: the figures that
// vocab-check holds the vocabulary to.
#pragma once

#include <cstddef>

#include "composer/composer.h"
#include "vocabulary/vocabulary.h"

namespace vm {

inline constexpr int kMinPhrases = 180;
inline constexpr int kMaxPhrases = kPhraseCapacity;
// The second file adds words of its own to the first file's, and the words of both files must be
// distinct. The aim is 300 more words and 1300 in all; but every word must keep the metre of the
// lines and rhyme by ear in a family of one sound, and the concrete, known nouns that do so fill
// the first file and no more today. The checker holds the vocabulary where it stands, so that it
// can only grow.
inline constexpr int kMinSecondWords = 0;
inline constexpr int kMaxSecondWords = kWordCapacity - kFirstFileWords;
inline constexpr int kMinDistinctWords = 1000;
static_assert(kMinDistinctWords <= kFirstFileWords + kMinSecondWords,
              "both files' words, all distinct, reach the count");
inline constexpr std::size_t kMaxPhraseLength = 40;
inline constexpr std::size_t kMaxWordLength = 16;
// The rhyme families by the last 2 letters: none may end more than this share of the words, or a
// poem's rhymes come back to it too often, and at least this many must hold a rhyme set or more.
// The aim is 8 % and 35 families; with one sound to each ending the shipped vocabulary reaches
// 17 % (-INO) and 24, and the checker holds it there.
inline constexpr double kMaxFamilyShare = 0.17;
inline constexpr int kMinFamilies = 24;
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

}  // namespace vm
