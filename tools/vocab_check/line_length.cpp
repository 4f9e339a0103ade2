// The longest line: the longest phrase with the longest article and word.
#include "tools/vocab_check/line_length.h"

#include <string>

#include "ui/poem_screen.h"

namespace vm {

LongestLine checkLineLength(const VocabFile& frasi, const std::vector<Entry>& phrases,
                            const std::vector<Word>& words, const ArticleTable& articles,
                            Report& report) {
    LongestLine longest;
    for (const Entry& p : phrases) {
        if (longest.phrase == nullptr || p.text.size() > longest.phrase->text.size())
            longest.phrase = &p;
    }
    std::size_t longestTail = 0;
    for (const Word& w : words) {
        std::size_t tail = longestArticle(articles, w.text) + 1 + w.text.size();
        if (longest.word == nullptr || tail > longestTail) {
            longest.word = &w;
            longestTail = tail;
        }
    }
    const auto indent = static_cast<std::size_t>(kLineIndent);
    const auto columns = static_cast<std::size_t>(kPoemColumns);
    if (longest.phrase != nullptr && longest.word != nullptr) {
        longest.columns = indent + longest.phrase->text.size() + 1 + longestTail + 1;
        if (longest.columns > columns) {
            report.fail(frasi.label, longest.phrase->line, "line length",
                        "this phrase with " + shown(longest.word->text) + " (" +
                            longest.word->label + ":" + std::to_string(longest.word->line) +
                            ") makes a line of " + std::to_string(longest.columns) +
                            " columns, more than the " + std::to_string(columns) +
                            " of the poem screen");
        }
    }
    return longest;
}

}  // namespace vm
