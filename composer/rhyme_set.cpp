// The rhyme sets: a seed word, a suffix length, a walk of the word list with random strides, and
// the shuffled words handed to a stanza's lines.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "composer/composer.h"
#include "runtime/fatal.h"
#include "runtime/text.h"

namespace vm {

namespace {

constexpr double kMostRhymeAttempts = 10'000;

}  // namespace

bool rhymeSetPossible(const WordList& words, std::size_t least) {
    // Each word long enough beside its ending, sorted: the words of an ending stand together, and
    // among them the copies of a word.
    std::vector<std::pair<std::string_view, std::string_view>> byEnding;
    for (int p = 1; p <= words.wordCount; ++p) {
        const std::string_view word = words.text[static_cast<std::size_t>(p)];
        if (word.size() >= least) byEnding.emplace_back(word.substr(word.size() - least), word);
    }
    std::sort(byEnding.begin(), byEnding.end());
    const auto runEnd = [&](auto from, auto to, auto part) {
        return std::find_if(from, to,
                            [&](const auto& entry) { return part(entry) != part(*from); });
    };
    const auto ending = [](const auto& entry) { return entry.first; };
    const auto word = [](const auto& entry) { return entry.second; };
    for (auto rhymes = byEnding.begin(); rhymes != byEnding.end();) {
        const auto rhymesEnd = runEnd(rhymes, byEnding.end(), ending);
        for (auto copies = rhymes; copies != rhymesEnd;) {
            const auto copiesEnd = runEnd(copies, rhymesEnd, word);
            if ((rhymesEnd - rhymes) - (copiesEnd - copies) >= kLeastRhymes) return true;
            copies = copiesEnd;
        }
        rhymes = rhymesEnd;
    }
    return false;
}

void buildRhymeSet(RandomSource& random, const WordList& words, const ModeFlags& modes,
                   RhymeSet& set, const ComposerProgress& progress) {
    const double least = 2 - modes.professionalMode;
    int& possible = set.possibleWithSuffix[static_cast<std::size_t>(least)];
    if (possible < 0) possible = rhymeSetPossible(words, static_cast<std::size_t>(least)) ? 1 : 0;
    if (possible == 0) fatalStop("Too few rhymes", FatalPlace::noRhymeSetPossible);

    // A set that is possible but so unlikely that it does not come within this many attempts
    // would freeze the program for minutes or hours; the shipped words need a handful.
    set.attempts = 0;
    do {
        if (++set.attempts > kMostRhymeAttempts) {
            fatalStop("Too few rhymes", FatalPlace::rhymeAttemptsExhausted);
        }
        if (std::fmod(set.attempts, kRhymeAttemptsPerReport) == 0 && progress.stillSeeking) {
            progress.stillSeeking();
        }
        set.seedWord = words.text[static_cast<std::size_t>(drawInt(random, words.wordCount, 1))];
        const double seedLength = textLength(set.seedWord);
        set.suffixLength =
            std::floor(least + static_cast<double>(randomUnit(random)) * (seedLength - 1));
        set.rhymeCount = 0;
        set.setWords[0] = set.seedWord;
        set.rhymeSuffix = rightPart(set.seedWord, set.suffixLength);
        // The scan visits hundreds of positions per attempt: its strides are drawn in integers,
        // and each candidate's ending is compared in place, last character first, which rules
        // out most candidates at once.
        const std::size_t ending = static_cast<std::size_t>(set.suffixLength);
        const std::string_view suffix = set.rhymeSuffix;
        const std::size_t lastPosition = static_cast<std::size_t>(words.wordCount);
        for (std::size_t p = drawWhole(random, ending, 1); p <= lastPosition;
             p += drawWhole(random, ending, 1)) {
            const std::string& candidate = words.text[p];
            if (candidate.size() < ending) continue;
            if (suffix.size() != ending || candidate.back() != suffix.back() ||
                std::string_view(candidate).substr(candidate.size() - ending) != suffix) {
                continue;
            }
            if (candidate == set.seedWord) continue;
            set.rhymeCount += 1;
            set.setWords[static_cast<std::size_t>(set.rhymeCount)] = candidate;
        }
    } while (set.rhymeCount < kLeastRhymes);

    for (int swap = 0; swap < set.rhymeCount; ++swap) {
        const double a = drawInt(random, set.rhymeCount + 1, 0);
        const double b = drawInt(random, set.rhymeCount + 1, 0);
        std::swap(set.setWords[static_cast<std::size_t>(a)],
                  set.setWords[static_cast<std::size_t>(b)]);
    }
}

void handOutRhymes(RandomSource& random, const WordList& words, const ModeFlags& modes, Poem& poem,
                   const PoemShape& shape, RhymeSet& set, const ComposerProgress& progress) {
    const double lastStanza = shape.filledStanzas;
    for (int s = 1; s <= lastStanza; ++s) {
        buildRhymeSet(random, words, modes, set, progress);
        std::size_t index = 0;
        for (int j = 1; j <= poem.lineCount; ++j) {
            if (poem.stanzaOfLine[j] == s) poem.lineText[j] = set.setWords[index++];
        }
        if (progress.stanzaFinished) progress.stanzaFinished(s, shape.filledStanzas);
    }
}

}  // namespace vm
