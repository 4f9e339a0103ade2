// The longest line the composer can build, against the width of the poem screen.
#pragma once

#include <cstddef>
#include <vector>

#include "composer/composer.h"
#include "tools/vocab_check/format.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/words.h"

namespace vm {

// The longest line the composer can build: the longest phrase with the longest article and word,
// indented and closed by an end mark.
struct LongestLine {
    std::size_t columns = 0;  // 0 when there are no phrases or no words
    Entry phrase;
    Word word;
};

// A fault when the longest line does not fit within the width the poem screen shows, which cuts
// it.
LongestLine checkLineLength(const VocabFile& frasi, const std::vector<Entry>& phrases,
                            const std::vector<Word>& words, const ArticleTable& articles,
                            Report& report);

}  // namespace vm
