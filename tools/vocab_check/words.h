// The rhyming words: the article the composer gives each, beginnings, plurals, the hand lists
// and synonyms.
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
#include "composer/composer.h"

namespace vocab {

// Words.

struct Word {
    std::string text;
    std::string label;  // the file it stands in
    int line = 0;
};

// The longer of the two articles the composer can put before a word, as the line shows it.
std::size_t longestArticle(const vm::ArticleTable& articles, const std::string& word);

// Masculine beginnings that take LO/UNO although a vowel follows the first letter, or that the
// vocabulary keeps out: the composer, which looks only at the first two letters, would give
// most of them IL/UN.
bool needsLo(const std::string& word);

struct WordFigures {
    int plurals = 0;          // words the composer gives GLI/I
    int vowelBeginnings = 0;  // words the composer gives an elided article
};

// The rules of one word that its letters and the composer's article rules decide.
void checkWord(const Word& word, const vm::ArticleTable& articles, WordFigures& figures,
               Report& report);

// The rules of the hand-kept lists and of the dictionary's plural flag.
void checkWordLists(const Word& word, const Lists& lists,
                    const std::map<std::string, std::string>& dictionaryFlags, Report& report);

void checkSynonyms(const std::vector<Word>& words, const Lists& lists, Report& report);

// The dictionary's entries that end in A, with their affix flags.
std::map<std::string, std::string> dictionaryFlagsOfA(Report& report);

}  // namespace vocab
