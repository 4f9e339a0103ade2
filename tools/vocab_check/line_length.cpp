// The longest line: the longest phrase with the longest article and word.
#include "tools/vocab_check/line_length.h"

#include <algorithm>
#include <string>

#include "ui/poem_screen.h"

namespace vm {

// Finds the widest line without trying every pairing: the phrase and the tail (article, space,
// word) vary independently, so the longest of each gives the longest sum. The result is returned
// whether or not it fits, and it stays at 0 columns when there is nothing to combine.
LongestLine checkLineLength(const VocabFile& frasi, const std::vector<Entry>& phrases,
                            const std::vector<Word>& words, const ArticleTable& articles,
                            Report& report) {
    LongestLine longest;
    if (phrases.empty() || words.empty()) return longest;
    longest.phrase = *std::max_element(
        phrases.begin(), phrases.end(),
        [](const Entry& a, const Entry& b) { return a.text.size() < b.text.size(); });
    std::size_t longestTail = 0;
    for (const Word& w : words) {
        // The article counts with its word, because a shorter word can win: 3 + 1 + 8 = 12 beats 1
        // + 1 + 9 = 11.
        const std::size_t tail = longestArticle(articles, w.text) + 1 + w.text.size();
        if (tail > longestTail) {
            longest.word = w;
            longestTail = tail;
        }
    }
    const auto indent = static_cast<std::size_t>(kLineIndent);
    const auto columns = static_cast<std::size_t>(kPoemColumns);
    // The first 1 is the space after the phrase, the last the end mark. A line exactly as wide as
    // the screen still fits.
    longest.columns = indent + longest.phrase.text.size() + 1 + longestTail + 1;
    if (longest.columns > columns) {
        report.fault(frasi.label, longest.phrase.line, "lunghezza del verso",
                     "questa frase con " + shown(longest.word.text) + " (" + longest.word.label +
                         ":" + std::to_string(longest.word.line) + ") fa un verso di " +
                         std::to_string(longest.columns) +
                         " colonne, e lo schermo della poesia lo taglia a " +
                         std::to_string(columns));
    }
    return longest;
}

}  // namespace vm
