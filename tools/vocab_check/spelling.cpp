// The check of the spelling against hunspell's Italian dictionary.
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
#include "rhyme_key.h"

namespace vocab {

// Checks the words of all items with a single hunspell run. checkSpelling splits each word with
// dictionaryPartsOf, which leaves the last part to spellingsOf, and gathers the spellings in one
// set for unknownSpellings. It then walks the items again, splits them the same way and looks the
// spellings up among the unknown ones. Both passes must split alike, since a spelling that was not
// sent would pass as known.
std::vector<std::string> spellingsOf(const std::string& word) {
    const std::string spoken = vm::tools::spokenForm(word);
    const std::size_t n = word.size();
    const bool accentedE =
        n >= 2 && word[n - 1] == '\'' && (word[n - 2] == 'E' || word[n - 2] == 'e');
    // CAFFE' goes on to give both caffè and caffé; any other word has one spelling.
    if (!accentedE) return {spoken};
    // The voice's spelling ends in the grave è (2 bytes); the acute é is the other one.
    return {spoken, spoken.substr(0, spoken.size() - 2) + "\xC3\xA9"};
}

// Returns one list of alternatives for each part: DELL'ACQUA gives {della, delle, delli, dello,
// dellu} and {acqua}. The word is known when each part has a known alternative.
std::vector<std::vector<std::string>> dictionaryPartsOf(const std::string& word) {
    std::vector<std::vector<std::string>> parts;
    std::string rest = word;
    // An apostrophe in last place is an accent and ends the loop: L'UNITA' is cut after L', and
    // UNITA' stays whole for spellingsOf.
    for (std::size_t cut = rest.find('\''); cut != std::string::npos && cut + 1 < rest.size();
         cut = rest.find('\'')) {
        std::vector<std::string> restored;
        for (const char* vowel : {"A", "E", "I", "O", "U"}) {
            restored.push_back(vm::tools::spokenForm(rest.substr(0, cut) + vowel));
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
    // With -l hunspell prints only the words it does not know, so empty output means that all are
    // known.
    vm::tools::ChildResult run =
        vm::tools::runChild(kHunspell, {"hunspell", "-d", "it_IT", "-i", "utf-8", "-l"}, input);
    if (!run.succeeded()) {
        why = vm::tools::failureOf(run, kHunspell);
        if (run.ending == vm::tools::ChildResult::Ending::notStarted) {
            why += " (install hunspell and hunspell-it)";
        } else if (run.ending == vm::tools::ChildResult::Ending::exited) {
            why += " (is the Italian dictionary hunspell-it installed?)";
        }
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
    // The sentinel travels with the real words, so the same run that judges them also shows
    // whether hunspell rejects anything.
    std::set<std::string> spellings = {kSentinel};
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            for (const auto& part : dictionaryPartsOf(word))
                spellings.insert(part.begin(), part.end());
        }
    }
    std::set<std::string> unknown;
    std::string why;
    // Without a usable answer the figures stay 0, and no word is reported and no list entry noted.
    if (!unknownSpellings(spellings, unknown, why)) {
        report.fail("spelling", 0, "dictionary", why);
        return figures;
    }
    if (unknown.count(kSentinel) == 0) {
        report.fail("spelling", 0, "dictionary",
                    "hunspell accepts the made-up word \"" + std::string(kSentinel) + "\"");
        return figures;
    }

    // Sets, so that a word used in many items is counted once and reported once, at its first
    // place.
    std::set<std::string> reported;
    std::set<std::string> accepted;
    std::set<std::string> words;
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            words.insert(word);
            bool known = true;
            for (const auto& part : dictionaryPartsOf(word)) {
                // One accepted alternative is enough for a part, but one part without any makes
                // the whole word unknown.
                known = known && std::any_of(part.begin(), part.end(), [&](const std::string& s) {
                            return unknown.count(s) == 0;
                        });
            }
            if (known) continue;
            // The list is searched for the whole word as the item writes it, not for its parts.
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
            // An entry that excused nothing in this run gets a printed note, not a failure.
            if (accepted.count(e.words.front()) == 0) {
                std::cout << lists.path << ":" << e.line << ": note: " << shown(e.words.front())
                          << " is no longer needed\n";
            }
        }
    }
    return figures;
}

}  // namespace vocab
