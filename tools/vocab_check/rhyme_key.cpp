// The spoken form of a word, its rhyme key from the voice's phonemes, and one voice run for all.
#include "tools/vocab_check/rhyme_key.h"

#include <sstream>

#include "tools/vocab_check/child_process.h"

namespace vm {

namespace {

// Turns vocabulary words into rhyme keys that can be compared as plain strings. rhymeKeys rewrites
// each word with spokenForm, has phonemesOf send them all through one run of the voice, and cuts
// each answered line down with rhymeKeyOf. Words and phonemes are paired by position alone, so the
// order must hold throughout. A failure travels up as text, with no keys beside it.
const char* const kEspeak = "/usr/bin/espeak-ng";

bool isKeyVowel(const std::string& c) {
    return c == "a" || c == "e" || c == "i" || c == "o" || c == "u";
}

}  // namespace

std::vector<std::string> charactersOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string spokenForm(const std::string& word) {
    std::string lower;
    for (char c : word) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    // Only an apostrophe at the end, after a vowel, is an accent: "citta'" loses its last two
    // bytes and gains one accented letter. After a consonant the apostrophe stays.
    if (lower.size() < 2 || lower.back() != '\'') return lower;
    std::string stem = lower.substr(0, lower.size() - 2);
    switch (lower[lower.size() - 2]) {
        case 'a':
            return stem + "\xC3\xA0";
        case 'e':
            // The grave accent serves for every final e; rhymeKeyOf folds open and closed e
            // together.
            return stem + "\xC3\xA8";
        case 'i':
            return stem + "\xC3\xAC";
        case 'o':
            return stem + "\xC3\xB2";
        case 'u':
            return stem + "\xC3\xB9";
        default:
            return lower;
    }
}

std::string rhymeKeyOf(const std::string& phonemes) {
    const std::string kStress = "\xCB\x88";     // ˈ
    const std::string kSecondary = "\xCB\x8C";  // ˌ
    const std::string kLength = "\xCB\x90";     // ː
    const std::map<std::string, std::string> kSameVowel = {
        {"\xC9\x9B", "e"},  // ɛ
        {"\xC9\x94", "o"},  // ɔ
        {"\xC9\xAA", "i"},  // ɪ
        {"\xCA\x8A", "u"},  // ʊ
    };
    std::vector<std::string> chars = charactersOf(phonemes);
    std::size_t from = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // The loop runs on to the end, so the last stress of the line wins. Without a stress mark
        // the key is taken from the whole line.
        if (chars[i] == kStress) from = i + 1;
    }
    std::vector<std::string> key;
    for (std::size_t i = from; i < chars.size(); ++i) {
        std::string c = chars[i];
        if (c == kSecondary || c == " " || c == "\n" || c == "\r") continue;
        auto same = kSameVowel.find(c);
        // Folding comes before the length test, so that a length mark after an open vowel finds a
        // plain vowel in key.back() and is dropped.
        if (same != kSameVowel.end()) c = same->second;
        if (c != kLength) {
            key.push_back(c);
            continue;
        }
        if (key.empty() || isKeyVowel(key.back())) continue;
        // An affricate (tʃ, dʒ, ts, dz) is doubled as a whole.
        std::size_t n = key.size();
        bool affricate =
            n >= 2 && ((key[n - 2] == "t" && (key[n - 1] == "\xCA\x83" || key[n - 1] == "s")) ||
                       (key[n - 2] == "d" && (key[n - 1] == "\xCA\x92" || key[n - 1] == "z")));
        if (affricate) {
            key.push_back(key[n - 2]);
            key.push_back(key[n - 1]);
        } else {
            key.push_back(key[n - 1]);
        }
    }
    std::string out;
    bool started = false;
    for (const std::string& c : key) {
        // Consonants between the stress mark and the first vowel are skipped; from that vowel on
        // everything is kept.
        started = started || isKeyVowel(c);
        if (started) out += c;
    }
    return out;
}

Phonemes phonemesOf(const std::vector<std::string>& texts) {
    std::string input;
    // A text must not contain a line break, or it would ask for two lines of phonemes.
    for (const std::string& t : texts) input += t + "\n";
    ChildResult run = runChild(kEspeak, {"espeak-ng", "-v", "it", "-q", "--ipa"}, input);
    Phonemes answer;
    if (!run.succeeded()) {
        answer.failure = failureOf(run, kEspeak);
        if (run.ending == ChildResult::Ending::notStarted)
            answer.failure += " (installare espeak-ng)";
        return answer;
    }
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) answer.lines.push_back(line);
    }
    // One line too many or too few could shift every later word onto its neighbour's phonemes, so
    // the whole answer is discarded.
    if (answer.lines.size() != texts.size()) {
        answer.failure = "espeak-ng ha dato " + std::to_string(answer.lines.size()) +
                         " righe di fonemi per " + std::to_string(texts.size()) + " testi";
        answer.lines.clear();
    }
    return answer;
}

RhymeKeys rhymeKeys(const std::vector<std::string>& words) {
    std::vector<std::string> spoken;
    for (const std::string& w : words) spoken.push_back(spokenForm(w));
    Phonemes phonemes = phonemesOf(spoken);
    RhymeKeys answer;
    answer.failure = phonemes.failure;
    if (!answer.failure.empty()) return answer;
    for (std::size_t i = 0; i < words.size(); ++i)
        answer.keys[words[i]] = rhymeKeyOf(phonemes.lines[i]);
    return answer;
}

}  // namespace vm
