// The check of a vocabulary's folder, file by file and then rule by rule, and its poems.
#include "tools/vocab_check/vocabulary_check.h"

#include <array>
#include <memory>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/phrases.h"

namespace vm {

namespace {

// The tables the program would fill from these entries.
std::unique_ptr<Vocabulary> loaded(const std::vector<Entry>& phrases, const WordsRead& read) {
    auto vocabulary = std::make_unique<Vocabulary>();
    fillArticleTable(vocabulary->articles);
    for (const Entry& p : phrases) {
        // Entries beyond the capacity are left out, so the index below never passes the last place
        // the count allows.
        if (vocabulary->phrases.phraseCount >= kPhraseCapacity) break;
        // The count is raised before the text is stored, so entries stand from 1 to phraseCount
        // and place 0 is not filled here. The words below are stored the same way.
        vocabulary->phrases.phraseCount += 1;
        vocabulary->phrases.text[static_cast<std::size_t>(vocabulary->phrases.phraseCount)] =
            p.text;
    }
    for (const Word& w : read.words) {
        if (vocabulary->words.wordCount >= kWordCapacity) break;
        vocabulary->words.wordCount += 1;
        vocabulary->words.text[static_cast<std::size_t>(vocabulary->words.wordCount)] = w.text;
    }
    return vocabulary;
}

}  // namespace

// Runs every check in a fixed order over the same phrases and words, and gathers their figures. A
// missing or faulty file does not end the run; the rules still look at whatever was read. The
// poems come last because they depend on the faults of all the steps before.
VocabularyCheck checkVocabulary(const std::string& folder, const Lists& lists, Report& report) {
    VocabularyCheck check;
    std::array<VocabFile, 3> files = readFiles(folder, report);
    const VocabFile& frasi = files[0];
    const VocabFile& parole = files[1];
    const VocabFile& parole2 = files[2];
    ArticleTable articles;
    fillArticleTable(articles);

    std::vector<Entry> phrases;
    if (frasi.present) phrases = phraseEntries(frasi, report);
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
    // A phrase counts as a simile by its last word alone. The test for empty guards back(), since
    // a phrase may yield no words.
    for (const Entry& p : phrases) {
        std::vector<std::string> said = wordsOf(p.text);
        if (!said.empty() && lists.find("simile ending", said.back()) != nullptr) ++check.similes;
    }
    const std::unique_ptr<Vocabulary> vocabulary = loaded(phrases, check.words);
    checkRhymeSetsPossible(vocabulary->words, parole.label, report);
    // Must stay after checkRhymeSetsPossible: the composer would stop on words that give no rhyme
    // set, and the fault reported there keeps it from being run.
    if (report.faults == 0) check.poems = checkPoems(*vocabulary, parole.label, report);
    return check;
}

}  // namespace vm
