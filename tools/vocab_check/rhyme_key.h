// The sound a word rhymes with: its Italian pronunciation from the stressed vowel to the end, as
// espeak-ng's Italian voice spells it in phonemes, made comparable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vm::tools {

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

// espeak-ng's Italian phonemes of each text (spoken forms, one line each), by one run of the
// voice; nothing when it cannot be run or answers with a different number of lines (why says
// which).
std::optional<std::vector<std::string>> phonemesOf(const std::vector<std::string>& texts,
                                                   std::string& why);

// The keys of all the words, read by one espeak-ng run; nothing when the voice cannot be run
// or answers with a different number of lines (why says which).
std::optional<std::map<std::string, std::string>> rhymeKeys(const std::vector<std::string>& words,
                                                            std::string& why);

}  // namespace vm::tools
