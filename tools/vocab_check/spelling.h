// The spelling, with hunspell's Italian dictionary.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/phrases.h"
#include "tools/vocab_check/words.h"

namespace vm {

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

// What hunspell answered: the spellings it does not know, or why it could not be asked.
struct SpellingAnswer {
    std::set<std::string> unknown;
    std::string failure;  // "" when hunspell answered
};

// Runs hunspell on the spellings, one per line.
SpellingAnswer unknownSpellings(const std::set<std::string>& spellings);

struct SpellFigures {
    std::size_t checked = 0;
    std::size_t excepted = 0;
};

// A warning for each word hunspell does not know, unless the lists' "spelling" section accepts it
// with a reason; an accepted word that the vocabulary no longer holds, or that hunspell has come
// to know, is noted, when any word was read.
SpellFigures checkSpelling(const std::vector<std::pair<Entry, std::string>>& items,
                           const Lists& lists, Report& report);

// The spelling of every phrase and word.
SpellFigures checkVocabularySpelling(const VocabFile& frasi, const std::vector<Entry>& phrases,
                                     const std::vector<Word>& words, const Lists& lists,
                                     Report& report);

}  // namespace vm
