// The spelling, with hunspell's Italian dictionary.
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

#include "format.h"
#include "lists.h"
#include "phrases.h"

namespace vocab {

inline const char* const kHunspell = "/usr/bin/hunspell";
inline const char* const kDictionary = "/usr/share/hunspell/it_IT.dic";
// A made-up word the dictionary must reject: proves that the spelling check really checks.
inline const char* const kSentinel = "zqxvbrtu";

// Spelling, with hunspell's Italian dictionary.

// A capital word as the dictionary writes it: lower case, the accent apostrophe turned back into
// the accented letter. E' may be grave (CAFFE') or acute (PERCHE'), so it gives two spellings.
std::vector<std::string> spellingsOf(const std::string& word);

// A word of an item split for the dictionary. An elided word (L', DELL', QUEST') is known when
// one vowel put back gives a word (LA, DELLA, QUESTO).
std::vector<std::vector<std::string>> dictionaryPartsOf(const std::string& word);

// Runs hunspell on the spellings, one per line, and returns the ones it does not know.
bool unknownSpellings(const std::set<std::string>& spellings, std::set<std::string>& unknown,
                      std::string& why);

struct SpellFigures {
    std::size_t checked = 0;
    std::size_t excepted = 0;
};

// The words hunspell does not know fail, unless the lists' "spelling" section accepts them with a
// reason; an accepted word that the vocabulary no longer holds, or that hunspell has come to know,
// is noted.
SpellFigures checkSpelling(const std::vector<std::pair<Entry, std::string>>& items,
                           const Lists& lists, Report& report);

}  // namespace vocab
