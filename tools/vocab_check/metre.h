// The metre of the composer's lines: every phrase with every word and each of its two articles,
// counted in syllables from espeak-ng's Italian phonemes, the way an Italian reader counts a
// verse. A line is an endecasillabo when its last stress falls on its 10th syllable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/vocab_check/format.h"
#include "tools/vocab_check/lists.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/words.h"
#include "composer/composer.h"

namespace vm {

// The position the last stress of every line must reach, and the positions of which one more
// stress gives the line its classical accent (a maiore on the 6th, a minore on the 4th).
inline constexpr int kVerseStress = 10;
inline constexpr int kClassicalStresses[] = {4, 6};

// A word, a phrase or a line as it is said.
struct Verse {
    int syllables = 0;
    std::vector<int> stresses;  // the stressed syllables, counted from 1, ascending
    bool vowelFirst = false;    // it begins with a vowel sound (an H is silent, j and w are not)
    bool vowelLast = false;     // it ends with one

    int lastStress() const { return stresses.empty() ? 0 : stresses.back(); }
};

// One word of espeak-ng's phonemes read as syllables. A syllable is a vowel sound (a e i o u ɛ ɔ,
// ɪ ʊ); an unstressed i or u beside another vowel, before it or after it, joins that vowel's
// syllable, while a stressed one stands alone; j and w are glides. The word's stress is the
// syllable of the first vowel after its last primary stress mark, and a word without a mark is
// unstressed.
Verse spokenWord(const std::string& phonemes);

// The reading an override of the lists gives a word, written "SYLLABLES/STRESSED" (3/2): its
// first and last sounds come from its letters. Nothing when the text is no such reading.
std::optional<Verse> overrideReading(const std::string& word, const std::string& reading);

// b said after a: where a ends and b begins with a vowel sound, sinalefe makes the two syllables
// one.
Verse joined(const Verse& a, const Verse& b);

// A word said after its article, which has syllables but no stress of the verse. An elided
// article (L', UN') gives its consonant to the word's first vowel: the two then begin with a
// consonant, and no sinalefe joins them to the phrase before (SPARIRE L'ELEFANTE is
// spa-ri-re-le-le-fan-te), while what comes before the consonant (the U of UN') is a syllable
// of its own. `article` is the reading of the article's letters before the apostrophe, nothing
// for L'.
Verse withArticle(const Verse& article, bool elided, const Verse& word);

// An entry that breaks the metre of most of the lines it takes part in.
struct OffMetre {
    std::string label;  // file
    int line = 0;
    std::string text;
    Verse reading;
    bool overridden = false;  // read as the lists say, not as espeak-ng does
    long long lines = 0;      // the lines it is in
    long long off = 0;        // those whose last stress is not on the 10th syllable
};

struct MetreFigures {
    bool counted = false;
    long long lines = 0;                  // phrase x word x article, each equally likely
    double verse = 0;                     // the share whose last stress is on the 10th syllable
    double classical = 0;                 // the share that also stresses the 4th or the 6th
    std::map<int, long long> lastStress;  // position of the last stress -> lines
    std::vector<OffMetre> phrases;        // the phrases and words that break the metre, most
    std::vector<OffMetre> words;          // lines off first
};

// Reads every phrase and word with espeak-ng (or the lists' override) and counts the metre of
// every line the composer can build; warns below the targets, and notes an override that the
// voice has come to agree with.
MetreFigures checkMetre(const std::string& phraseLabel, const std::vector<Entry>& phrases,
                        const std::vector<Word>& words, const ArticleTable& articles,
                        const Lists& lists, const std::string& label, Report& report);

// "10\u00aa": a syllable's position in a line, as the feminine ordinal.
std::string ordinal(int n);

// A reading as the summary tells it: "7 sillabe, accenti sulle sillabe 2 6, finisce in vocale",
// "3 sillabe, accento sulla sillaba 2, ...".
std::string describe(const Verse& v);

}  // namespace vm
