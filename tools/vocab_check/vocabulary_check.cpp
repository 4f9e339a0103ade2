// The check of a vocabulary's folder, file by file and then rule by rule.
#include "tools/vocab_check/vocabulary_check.h"

#include <array>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/phrases.h"
#include "tools/vocab_check/targets.h"

namespace vm {

VocabularyCheck checkVocabulary(const std::string& folder, const Lists& lists, Report& report) {
    VocabularyCheck check;
    std::array<VocabFile, 3> files = readFiles(folder, report);
    const VocabFile& frasi = files[0];
    const VocabFile& parole = files[1];
    const VocabFile& parole2 = files[2];
    ArticleTable articles;
    fillArticleTable(articles);

    std::vector<Entry> phrases;
    if (frasi.present)
        phrases = entriesBeforeTerminator(frasi, kMinPhrases, kMaxPhrases, "phrases", report);
    checkPhrases(frasi, phrases, lists, report);
    check.phrases = phrases.size();

    check.words = readWords(parole, parole2, report);
    const std::vector<Word>& words = check.words.words;
    check.distinct = checkWords(words, articles, lists, parole2.label, check.wordFigures, report);
    check.longest = checkLineLength(frasi, phrases, words, articles, report);
    check.rhymes = checkRhymes(words, lists, parole.label, report);
    check.spelling = checkVocabularySpelling(frasi, phrases, words, lists, report);
    check.metre = checkMetre(frasi.label, phrases, words, articles, lists, parole.label, report);
    check.families = countFamilies(words, parole.label, report);
    for (const Entry& p : phrases) {
        std::vector<std::string> said = wordsOf(p.text);
        if (!said.empty() && lists.find("simile ending", said.back()) != nullptr) ++check.similes;
    }
    return check;
}

}  // namespace vm
