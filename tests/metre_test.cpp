// The syllables of espeak-ng's phonemes and the sinalefe between words, by the rules an Italian
// reader counts a verse with. The phonemes are written here as the voice writes them (UTF-8).
#include "tools/vocab_check/metre.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// Stresses are syllable numbers counted from 1, so {} stands for a word without stress; name only
// labels a failed check.
struct WordCase {
    const char* name;
    const char* phonemes;
    int syllables;
    std::vector<int> stresses;
    // These two flags decide the joins between words: a sinalefe needs a vowel at the end of one
    // side and at the start of the other.
    bool vowelFirst;
    bool vowelLast;
};

// Expected values follow the spoken syllables. "ajʊˈɔla" divides as a-jʊɔ-la: j is no syllable and
// ʊ joins the stressed ɔ across the mark, so 3 syllables with the stress on the 2nd. In
// "pitsːerˈia" the i bears the stress and stays apart from the a, which gives 4 and 3.
const WordCase kWords[] = {
    {"a vowel and an unstressed i after it are one (sei)", "sˈɛi", 1, {1}, false, true},
    {"a vowel and an unstressed u after it are one (lauro)", "lˈaʊro", 2, {1}, false, true},
    {"an unstressed i before a vowel joins it (proprio)", "prˈɔprio", 2, {1}, false, true},
    {"memoria has three", "memˈɔria", 3, {2}, false, true},
    {"a stress mark does not part u from its vowel (buono)", "bʊˈɔno", 2, {1}, false, true},
    {"glides are no syllables (aiuola)", "ajʊˈɔla", 3, {2}, true, true},
    {"a stressed i stands alone (pizzeria)", "pitsːerˈia", 4, {3}, false, true},
    {"a stressed u stands alone (paura)", "paˈʊra", 3, {2}, false, true},
    {"an unstressed u between consonants is a syllable", "lʊmˈaka", 3, {2}, false, true},
    {"a final stress (città)", "tʃitːˈa", 2, {2}, false, true},
    {"a word without a stress mark is unstressed", "il", 1, {}, true, false},
    {"the last of two stress marks counts", "ˈaltoˈla", 3, {3}, true, true},
    {"a secondary stress is no stress", "ˌaltolˈa", 3, {3}, true, true},
    {"a lengthened vowel is one", "ˈiːl", 1, {1}, true, false},
};

TEST(MetreTest, SyllablesOfAWord) {
    for (const WordCase& c : kWords) {
        // One word already gives a Verse, the same type as a whole line, which is why the tests
        // below can pass it straight to joined.
        Verse v = spokenWord(c.phonemes);
        EXPECT_EQ(v.syllables, c.syllables) << c.name;
        EXPECT_EQ(v.stresses, c.stresses) << c.name;
        EXPECT_EQ(v.vowelFirst, c.vowelFirst) << c.name;
        EXPECT_EQ(v.vowelLast, c.vowelLast) << c.name;
    }
}

struct LineCase {
    const char* name;
    std::vector<const char*> words;
    int syllables;
    std::vector<int> stresses;
};

// il falegname pialla, la lumaca trasporta: seven syllables, the last stress on the 6th.
const LineCase kLines[] = {
    {"IL after a vowel adds no syllable",
     {"il", "faleɲˈame", "pjˈalla", "il", "mandolˈino"},
     11,
     {4, 6, 10}},
    {"UN after a vowel adds no syllable",
     {"il", "faleɲˈame", "pjˈalla", "un", "mandolˈino"},
     11,
     {4, 6, 10}},
    {"LA adds one", {"la", "lʊmˈaka", "traspˈɔrta", "la", "kantˈina"}, 11, {3, 6, 10}},
    {"UNA adds one", {"la", "lʊmˈaka", "traspˈɔrta", "una", "kantˈina"}, 11, {3, 6, 10}},
    {"no sinalefe after a consonant", {"per", "un", "mandolˈino"}, 6, {5}},
    {"sinalefe inside a phrase", {"a", "medzːanˈɔtːe", "bˈussa"}, 7, {4, 6}},
    {"two stresses made one by sinalefe count once", {"tʃitːˈa", "ˈalta"}, 3, {2}},
};

// Builds each line from left to right. In the first row IL and "faleɲˈame" give 5 syllables with a
// stress on 4, "pjˈalla" makes 7 with one on 6, the second IL melts into the final a and leaves 7,
// and "mandolˈino" adds 4 with its stress on 7 + 3 = 10.
TEST(MetreTest, SinalefeBetweenWords) {
    for (const LineCase& c : kLines) {
        // The line starts as an empty Verse, so joining the first word to it must leave that
        // word's counts as they are.
        Verse v;
        for (const char* w : c.words) v = joined(v, spokenWord(w));
        EXPECT_EQ(v.syllables, c.syllables) << c.name;
        EXPECT_EQ(v.stresses, c.stresses) << c.name;
    }
}

// The article and its word are kept apart because elision changes how they join, which the
// phonemes alone do not tell.
struct ArticleCase {
    const char* name;
    std::vector<const char*> phrase;
    const char* article;  // the letters the voice says of it: "" for L', a consonant alone
    bool elided;
    const char* word;
    int syllables;
    std::vector<int> stresses;
};

// il mago fa sparire, la fata fa brillare: seven syllables, stresses on the 2nd, 4th and 6th.
// Scanned by hand: il MA-go FA spa-RI-re l'e-le-FAN-te, il MA-go FA spa-RI-reun e-le-FAN-te,
// la FA-ta FA bril-LA-re l'al-ta-LE-na, la FA-ta FA bril-LA-reu-nal-ta-LE-na.
const ArticleCase kArticles[] = {
    {"L' gives the word its consonant: no sinalefe joins it to the phrase",
     {"il", "mˈaɡo", "fˈa", "sparˈire"},
     "",
     true,
     "elefˈante",
     11,
     {2, 4, 6, 10}},
    {"UN melts into the phrase before the word's vowel",
     {"il", "mˈaɡo", "fˈa", "sparˈire"},
     "ˈun",
     false,
     "elefˈante",
     11,
     {2, 4, 6, 10}},
    {"L' before a feminine word",
     {"la", "fˈata", "fˈa", "brillˈare"},
     "",
     true,
     "altalˈena",
     11,
     {2, 4, 6, 10}},
    {"UN' melts its U into the phrase and gives its N to the word",
     {"la", "fˈata", "fˈa", "brillˈare"},
     "ˈun",
     true,
     "altalˈena",
     11,
     {2, 4, 6, 10}},
};

// The phrase has 7 syllables and the word 4 with its stress on the 3rd, so each row ends at 11
// with a last stress on 10. If L' were merely an empty word, the e of "sparˈire" would merge with
// the next vowel and leave 10.
TEST(MetreTest, AnArticleAndItsWordAfterThePhrase) {
    for (const ArticleCase& c : kArticles) {
        Verse line;
        for (const char* w : c.phrase) line = joined(line, spokenWord(w));
        Verse article = spokenWord(c.article);
        // The voice marks UN as stressed, but it bears no stress in the verse. Left in, the mark
        // would fall on the 7th syllable, where UN melts into the phrase, and give {2, 4, 6, 7,
        // 10}.
        article.stresses.clear();
        // The article is bound to its word first and the pair is then joined to the phrase, so the
        // phrase meets the sound the pair begins with.
        line = joined(line, withArticle(article, c.elided, spokenWord(c.word)));
        EXPECT_EQ(line.syllables, c.syllables) << c.name;
        EXPECT_EQ(line.stresses, c.stresses) << c.name;
    }
}

// A reading is written as syllables/stressed syllable. In rows with valid false the remaining
// fields are placeholders that the test does not compare.
struct OverrideCase {
    const char* name;
    const char* word;
    const char* reading;
    bool valid;
    int syllables;
    int stressed;
    // The reading holds only numbers, so both vowel flags have to come from the spelling of the
    // word.
    bool vowelFirst;
    bool vowelLast;
};

const OverrideCase kOverrides[] = {
    {"a reading", "BOCCINO", "3/2", true, 3, 2, false, true},
    {"a silent H before a vowel, a consonant last", "HOTEL", "2/2", true, 2, 2, true, false},
    {"an accent apostrophe after the last vowel", "CITTA'", "2/2", true, 2, 2, false, true},
    {"stress past the last syllable", "BOCCINO", "3/4", false, 0, 0, false, false},
    {"no stress", "BOCCINO", "3/", false, 0, 0, false, false},
    {"not a number", "BOCCINO", "tre/2", false, 0, 0, false, false},
    {"two slashes", "BOCCINO", "3/2/1", false, 0, 0, false, false},
};

TEST(MetreTest, OverrideReadings) {
    for (const OverrideCase& c : kOverrides) {
        std::optional<Verse> v = overrideReading(c.word, c.reading);
        // ASSERT ends the test at the first mismatch, because the lines below dereference v.
        ASSERT_EQ(v.has_value(), c.valid) << c.name;
        if (!v) continue;
        EXPECT_EQ(v->syllables, c.syllables) << c.name;
        // A reading names a single stress, so the list must hold exactly one number.
        EXPECT_EQ(v->stresses, std::vector<int>{c.stressed}) << c.name;
        EXPECT_EQ(v->vowelFirst, c.vowelFirst) << c.name;
        EXPECT_EQ(v->vowelLast, c.vowelLast) << c.name;
    }
}

}  // namespace
}  // namespace vm
