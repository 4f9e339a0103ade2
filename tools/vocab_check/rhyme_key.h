// The sound a word rhymes with: its Italian pronunciation from the stressed vowel to the end, as
// espeak-ng's Italian voice spells it in phonemes, made comparable.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vm {

// The UTF-8 characters of a text (a phoneme string, say), each as the bytes that spell it.
std::vector<std::string> charactersOf(const std::string& text);

// A vocabulary word (capitals, an accented final vowel written as the vowel and an apostrophe)
// as the voice reads it: lower case, the accented vowel as its UTF-8 letter (CITTA' -> città).
std::string spokenForm(const std::string& word);

// The rhyme key of one line of espeak-ng's phoneme output: what follows the last primary stress,
// from its vowel on. Open and closed e and o count as one vowel, and so do the glides' i and u
// and the full vowels; a vowel's length mark is dropped, while a consonant's length mark writes
// the consonant twice (gatto "atto" stays apart from gelato "ato"). Empty when the line has no
// vowel.
std::string rhymeKeyOf(const std::string& phonemes);

// What one run of the voice answered: a line of phonemes for each text asked, or why there are
// none (it could not be run, or answered with a different number of lines).
struct Phonemes {
    std::vector<std::string> lines;
    std::string failure;  // "" when the lines are there
};

// espeak-ng's Italian phonemes of each text (spoken forms, one line each), by one run of the
// voice.
Phonemes phonemesOf(const std::vector<std::string>& texts);

// The rhyme key of every word, or why the voice gave none.
struct RhymeKeys {
    std::map<std::string, std::string> keys;  // word -> key
    std::string failure;                      // "" when the keys are there
};

// The keys of all the words, read by one espeak-ng run.
RhymeKeys rhymeKeys(const std::vector<std::string>& words);

}  // namespace vm
