// The rhymes: how many words share a word's last letters, and, by the sound espeak-ng gives
// them, the chance that two words of a rhyme set truly rhyme.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "words.h"

namespace vocab {

// Rhymes: how many other words of the list share a word's last n characters.

struct Coverage {
    double percent = 0;
    std::vector<const Word*> lacking;  // the words with fewer than kMinRhymes rhymes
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
// it can give a rhyme set, that is when it holds the seed and kMinRhymes others.
TrueRhyme trueRhyme(const std::vector<Word>& words, const std::map<std::string, std::string>& keys,
                    std::size_t m);

void printWorstGroups(const TrueRhyme& figure);

// The rhyme keys of the words, espeak-ng's or the list's where the voice stresses a word
// wrongly; an override that espeak-ng has come to agree with is a rule broken, so that the list
// stays short and true.
std::map<std::string, std::string> checkedRhymeKeys(const std::vector<Word>& words,
                                                    const Lists& lists, Report& report);

}  // namespace vocab
