// The check of every phrase: words, endings, apostrophes.
#include "tools/vocab_check/phrases.h"
#include "tools/vocab_check/targets.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vm {

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

const std::set<std::string>& forbiddenEndings() {
    static const std::set<std::string> endings = {
        "DI",    "A",     "DA",    "IN",    "SU",    "IL",    "LO",    "LA",    "I",     "GLI",
        "LE",    "UN",    "UNO",   "UNA",   "DEL",   "DELLO", "DELLA", "DEI",   "DEGLI", "DELLE",
        "AL",    "ALLO",  "ALLA",  "AI",    "AGLI",  "ALLE",  "DAL",   "DALLO", "DALLA", "DAI",
        "DAGLI", "DALLE", "NEL",   "NELLO", "NELLA", "NEI",   "NEGLI", "NELLE", "SUL",   "SULLO",
        "SULLA", "SUI",   "SUGLI", "SULLE", "COL",   "COI"};
    return endings;
}

bool apostrophesAreSound(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\'') continue;
        if (i == 0 || !isCapital(text[i - 1])) return false;
        bool elision = i + 1 < text.size() && isCapital(text[i + 1]);
        if (!elision && !isVowel(text[i - 1])) return false;
    }
    return true;
}

// A verb that ends many phrases makes their lines alike, and a simile names a quality only so
// often before the poems sound the same.
void checkPhraseEndings(const VocabFile& file, const std::vector<Entry>& phrases,
                        const Lists& lists, Report& report) {
    std::map<std::string, std::vector<int>> byEnding;
    int similes = 0;
    for (const Entry& phrase : phrases) {
        std::vector<std::string> words = wordsOf(phrase.text);
        if (words.empty()) continue;
        if (lists.find("simile ending", words.back()) != nullptr) {
            ++similes;
            continue;
        }
        byEnding[words.back()].push_back(phrase.line);
    }
    for (const auto& [ending, lines] : byEnding) {
        if (static_cast<int>(lines.size()) <= kMaxSameEnding) continue;
        report.fail(file.label, lines[kMaxSameEnding], "repetition",
                    std::to_string(lines.size()) + " phrases end in " + ending + ", at most " +
                        std::to_string(kMaxSameEnding));
    }
    if (!phrases.empty() &&
        static_cast<double>(similes) > kMaxSimileShare * static_cast<double>(phrases.size())) {
        report.fail(file.label, 0, "similes",
                    std::to_string(similes) + " of the " + std::to_string(phrases.size()) +
                        " phrases are similes, at most " + percent(100.0 * kMaxSimileShare));
    }
}

void checkPhrases(const VocabFile& file, const std::vector<Entry>& phrases, const Lists& lists,
                  Report& report) {
    checkPhraseEndings(file, phrases, lists, report);
    std::map<std::string, int> firstLine;
    for (const Entry& phrase : phrases) {
        const std::string& text = phrase.text;
        auto [it, fresh] = firstLine.emplace(text, phrase.line);
        if (!fresh) {
            report.fail(file.label, phrase.line, "duplicate",
                        "the same phrase stands on line " + std::to_string(it->second));
        }
        if (text.size() > kMaxPhraseLength) {
            report.fail(file.label, phrase.line, "length",
                        std::to_string(text.size()) + " characters, at most " +
                            std::to_string(kMaxPhraseLength));
        }
        bool charactersOk = std::all_of(text.begin(), text.end(), [](char c) {
            return isCapital(c) || c == ' ' || c == '\'' || c == ',';
        });
        if (!charactersOk || text.empty() || !apostrophesAreSound(text)) {
            report.fail(
                file.label, phrase.line, "characters",
                shown(text) +
                    ": only capitals, single spaces, commas and apostrophes after a letter");
            continue;
        }
        if (text.find("  ") != std::string::npos || text.front() == ' ' || text.back() == ' ') {
            report.fail(file.label, phrase.line, "characters",
                        shown(text) + ": spaces must be single, between words");
        }
        char last = text.back();
        std::vector<std::string> words = wordsOf(text);
        if (last == ',' || words.empty()) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " cannot be followed by an article");
        } else if (forbiddenEndings().count(words.back()) != 0) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() +
                            ", which needs a joined article or is one");
        } else if (const ListEntry* plural = lists.find("plural phrase ending", words.back())) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() +
                            ", which wants a plural after it" + plural->because());
        } else if (const ListEntry* grim = lists.find("grim phrase ending", words.back())) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() +
                            ", which turns grim when the word after it is a person" +
                            grim->because());
        } else if (const ListEntry* generic = lists.find("generic phrase ending", words.back())) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() +
                            ", which takes any noun without a picture" + generic->because());
        } else if (last == '\'' && !isVowel(text[text.size() - 2])) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in an elision");
        }
    }
}

}  // namespace vm
