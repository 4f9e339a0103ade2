// Line building: a word's gender and article class, and each line's word, article, phrase and
// end mark drawn in their order.
#include <string_view>

#include "composer/composer.h"
#include "runtime/fatal.h"
#include "runtime/text.h"

namespace vm {

namespace {

constexpr std::string_view kVowels = "AEIOUH";          // H takes the elided article like a vowel
constexpr std::string_view kEndMarks = ";.,:!?      ";  // half of the draws end in a space

bool isVowel(const std::string& letter) {
    return letter.size() == 1 && kVowels.find(letter[0]) != std::string_view::npos;
}

}  // namespace

std::string genderCodeOf(const std::string& word) {
    std::string last = rightPart(word, 1);
    if (last == "'") last = midPart(word, textLength(word) - 1, 1);
    return last == "A" ? "2" : "1";
}

double articleClassOf(const std::string& word) {
    const bool firstIsVowel = isVowel(leftPart(word, 1));
    const bool secondIsVowel = isVowel(midPart(word, 2, 1));
    double articleClass;
    if (genderCodeOf(word) == "2") {
        articleClass = firstIsVowel ? 4 : 5;
    } else if (firstIsVowel) {
        articleClass = 3;
    } else {
        articleClass = secondIsVowel ? 1 : 2;
    }
    if (rightPart(word, 1) == "I") articleClass = 6;
    return articleClass;
}

void buildLine(RandomSource& random, const Vocabulary& vocabulary, Poem& poem, int i) {
    std::string& line = poem.lineText[static_cast<std::size_t>(i)];
    const WordList& words = vocabulary.words;
    if (line.empty()) {
        line = words.text[static_cast<std::size_t>(drawInt(random, words.wordCount, 1))];
    }

    poem.articleClass[i] = articleClassOf(line);
    const double slot = poem.articleClass[i] + kIndefiniteOffset * drawInt(random, 2, 0);
    line = vocabulary.articles.text[static_cast<std::size_t>(slot)] + " " + line;

    // Every earlier line holds a different phrase, so once they are all taken no draw can end.
    const PhraseList& phrases = vocabulary.phrases;
    const double drawable = phrases.phraseCount > 0 ? phrases.phraseCount : 1;
    if (i > drawable) fatalStop("Too few phrases", FatalPlace::phrasesExhausted);
    bool taken;
    do {
        poem.phraseOfLine[i] = drawInt(random, phrases.phraseCount, 1);
        taken = false;
        for (int k = 1; k < i && !taken; ++k) taken = poem.phraseOfLine[k] == poem.phraseOfLine[i];
    } while (taken);
    line = phrases.text[static_cast<std::size_t>(poem.phraseOfLine[i])] + " " + line;

    if (i != poem.lineCount) {
        line += midPart(kEndMarks, drawInt(random, textLength(kEndMarks), 1), 1);
    } else {
        line += ".";
    }
}

void buildLines(RandomSource& random, const Vocabulary& vocabulary, Poem& poem,
                const ComposerProgress& progress) {
    const double lastLine = poem.lineCount;
    for (int i = 1; i <= lastLine; ++i) {
        buildLine(random, vocabulary, poem, i);
        if (progress.lineFinished) progress.lineFinished(poem, i);
    }
}

}  // namespace vm
