#include "spelling.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace vocab {

// A capital word as the dictionary writes it: lower case, the accent apostrophe turned back into
// the accented letter. E' may be grave (CAFFE') or acute (PERCHE'), so it gives two spellings.
std::vector<std::string> spellingsOf(const std::string& word) {
    std::string lower;
    for (char c : word) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.size() < 2 || lower.back() != '\'') return {lower};
    std::string stem = lower.substr(0, lower.size() - 2);
    switch (lower[lower.size() - 2]) {
        case 'a':
            return {stem + "\xC3\xA0"};
        case 'e':
            return {stem + "\xC3\xA8", stem + "\xC3\xA9"};
        case 'i':
            return {stem + "\xC3\xAC"};
        case 'o':
            return {stem + "\xC3\xB2"};
        case 'u':
            return {stem + "\xC3\xB9"};
        default:
            return {lower};
    }
}

std::vector<std::vector<std::string>> dictionaryPartsOf(const std::string& word) {
    std::vector<std::vector<std::string>> parts;
    std::string rest = word;
    for (std::size_t cut = rest.find('\''); cut != std::string::npos && cut + 1 < rest.size();
         cut = rest.find('\'')) {
        std::vector<std::string> restored;
        for (const char* vowel : {"A", "E", "I", "O", "U"}) {
            restored.push_back(spellingsOf(rest.substr(0, cut) + vowel)[0]);
        }
        parts.push_back(restored);
        rest = rest.substr(cut + 1);
    }
    parts.push_back(spellingsOf(rest));
    return parts;
}

bool unknownSpellings(const std::set<std::string>& spellings, std::set<std::string>& unknown,
                      std::string& why) {
    std::string input;
    for (const std::string& s : spellings) input += s + "\n";
    vm::tools::ChildResult run =
        vm::tools::runChild(kHunspell, {"hunspell", "-d", "it_IT", "-i", "utf-8", "-l"}, input);
    if (!run.ran) {
        why = std::string(kHunspell) + " cannot be started (install hunspell and hunspell-it)";
        return false;
    }
    if (run.status != 0) {
        why = "hunspell failed (is the Italian dictionary hunspell-it installed?)";
        return false;
    }
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) unknown.insert(line);
    }
    return true;
}

SpellFigures checkSpelling(const std::vector<std::pair<Entry, std::string>>& items,
                           const Lists& lists, Report& report) {
    SpellFigures figures;
    std::set<std::string> spellings = {kSentinel};
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            for (const auto& part : dictionaryPartsOf(word))
                spellings.insert(part.begin(), part.end());
        }
    }
    std::set<std::string> unknown;
    std::string why;
    if (!unknownSpellings(spellings, unknown, why)) {
        report.fail("spelling", 0, "dictionary", why);
        return figures;
    }
    if (unknown.count(kSentinel) == 0) {
        report.fail("spelling", 0, "dictionary",
                    "hunspell accepts the made-up word \"" + std::string(kSentinel) + "\"");
        return figures;
    }

    std::set<std::string> reported;
    std::set<std::string> accepted;
    std::set<std::string> words;
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            words.insert(word);
            bool known = true;
            for (const auto& part : dictionaryPartsOf(word)) {
                known = known && std::any_of(part.begin(), part.end(), [&](const std::string& s) {
                            return unknown.count(s) == 0;
                        });
            }
            if (known) continue;
            if (lists.find("spelling", word) != nullptr) {
                accepted.insert(word);
                continue;
            }
            if (reported.insert(word).second) {
                report.fail(label, entry.line, "spelling",
                            shown(word) +
                                " is not in the Italian dictionary; correct it or add it to the"
                                " \"spelling\" section of " +
                                lists.whereToAdd + ", with the reason");
            }
        }
    }
    figures.checked = words.size();
    figures.excepted = accepted.size();
    if (auto section = lists.sections.find("spelling"); section != lists.sections.end()) {
        for (const ListEntry& e : section->second) {
            if (accepted.count(e.words.front()) == 0) {
                std::cout << lists.path << ":" << e.line << ": note: " << shown(e.words.front())
                          << " is no longer needed\n";
            }
        }
    }
    return figures;
}

}  // namespace vocab
