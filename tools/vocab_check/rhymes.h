// The rhymes: how many words share a word's last letters, and, by the sound espeak-ng gives
// them, the chance that two words of a rhyme set truly rhyme.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tools/vocab_check/words.h"
#include "vocabulary/vocabulary.h"

namespace vm {

// Rhymes: how many other words of the list share a word's last n characters.

struct Coverage {
    double percent = 0;
    std::vector<Word> lacking;  // the words with fewer than kLeastRhymes rhymes
};

Coverage rhymeCoverage(const std::vector<Word>& words, std::size_t n);

// Rhymes by sound: the chance that two words of a rhyme set truly rhyme.

struct RhymeGroup {
    std::string ending;
    std::size_t size = 0;
    double p = 0;                             // the chance that two of its words share their key
    std::map<std::string, std::size_t> keys;  // rhyme key -> words with it
};

struct TrueRhyme {
    double figure = 0;  // the n-weighted mean of p over the groups
    std::size_t groups = 0;
    std::vector<RhymeGroup> worst;  // the groups with the lowest p
};

// Groups the words by their last m letters, as the composer compares them; a group counts when
// it can give a rhyme set, that is when it holds the seed and kLeastRhymes others.
TrueRhyme trueRhyme(const std::vector<Word>& words, const std::map<std::string, std::string>& keys,
                    std::size_t m);

// The rhyme keys of the words, espeak-ng's or the list's where the voice stresses a word
// wrongly; an override that espeak-ng has come to agree with is noted, so that the list stays
// short and true.
std::map<std::string, std::string> checkedRhymeKeys(const std::vector<Word>& words,
                                                    const Lists& lists, Report& report);

struct RhymeFigures {
    Coverage at2;
    Coverage at3;
    TrueRhyme true2;
    TrueRhyme true3;
};

// Enough rhymes by their letters for every word, and enough true rhymes by their sound.
RhymeFigures checkRhymes(const std::vector<Word>& words, const Lists& lists,
                         const std::string& label, Report& report);

// A fault when the composer can build no rhyme set from the words, in normal mode (2 letters) or
// in professional mode (3): the program would stop.
void checkRhymeSetsPossible(const WordList& list, const std::string& label, Report& report);

// The rhyme families by the last 2 letters, as the composer's shortest ending groups them, and
// the words of the suffix families.
struct RhymeFamilies {
    std::size_t families = 0;   // endings of 2 letters that a rhyme set's words or more share
    std::string largestEnding;  // and the one most words share
    std::size_t largestFamily = 0;
    std::size_t suffixWords = 0;  // words that end in one of kSuffixFamilies
};

// Whether the word ends in a suffix of kSuffixFamilies.
bool hasSuffixOfAFamily(const std::string& word);
// "-INO/-INA/...": the suffix families named.
std::string suffixFamiliesNamed();

// Warns when one family holds too large a share of the words, so that rhymes come back too
// often, when the suffix families hold too many, or when too few families of a rhyme set's size
// or more are there.
RhymeFamilies countFamilies(const std::vector<Word>& words, const std::string& label,
                            Report& report);

}  // namespace vm
