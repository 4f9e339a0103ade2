// The rhyming words: the article the composer gives each, beginnings, plurals, the hand lists
// and synonyms.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/lists.h"
#include "composer/composer.h"

namespace vm {

// Words.

struct Word {
    std::string text;
    std::string label;  // the file it stands in
    int line = 0;
};

// The longer of the two articles the composer can put before a word, as the line shows it.
std::size_t longestArticle(const ArticleTable& articles, const std::string& word);

// Masculine beginnings that take LO/UNO although a vowel follows the first letter, or that the
// vocabulary keeps out: the composer, which looks only at the first two letters, would give
// most of them IL/UN.
bool needsLo(const std::string& word);

struct WordFigures {
    int plurals = 0;  // words the composer gives GLI/I
    // Words the composer gives an elided article: masculine ones take L' or UN, feminine ones
    // L' or UN'.
    int masculineVowelFirst = 0;
    int feminineVowelFirst = 0;
    // Words on the hand-kept lists of words a reader does not know or should not meet.
    int rare = 0;
    int technical = 0;
    int regional = 0;
    int unpleasant = 0;  // the "taste" list: unpleasant pictures, double meanings
};

// The rules of one word that its letters and the composer's article rules decide.
void checkWord(const Word& word, const ArticleTable& articles, WordFigures& figures,
               Report& report);

// The rules of the hand-kept lists and of the dictionary's plural flag.
void checkWordLists(const Word& word, const Lists& lists,
                    const std::map<std::string, std::string>& dictionaryFlags, WordFigures& figures,
                    Report& report);

void checkSynonyms(const std::vector<Word>& words, const Lists& lists, Report& report);

// The words of both files, each with the file and line it stands on.
struct WordsRead {
    std::vector<Word> words;
    std::size_t inFirst = 0;
    std::size_t inSecond = 0;
};

// Reads the words of Parole (exactly the first kFirstFileWords) and of Parole2 (up to its
// terminator), with the count rules of each file.
WordsRead readWords(const VocabFile& parole, const VocabFile& parole2, Report& report);

// Every word on its own, then against the others: duplicates, synonyms and the distinct count.
// Returns the number of distinct words.
std::size_t checkWords(const std::vector<Word>& words, const ArticleTable& articles,
                       const Lists& lists, const std::string& countLabel, WordFigures& figures,
                       Report& report);

// The dictionary's entries that end in A, with their affix flags.
std::map<std::string, std::string> dictionaryFlagsOfA(Report& report);

}  // namespace vm
