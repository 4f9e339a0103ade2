// The check of the spelling against hunspell's Italian dictionary.
#include "tools/vocab_check/spelling.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vocab_check/child_process.h"
#include "tools/vocab_check/rhyme_key.h"

namespace vm {

// Turns the vocabulary's capital words into the lower-case spellings a dictionary can hold, asks
// hunspell about all of them in one run, and warns for words it does not know. A word is cut at
// its inner apostrophes into parts, and each part carries one or more alternative spellings.
// checkSpelling walks the items twice, first to collect the spellings and then to judge the words
// by the answer. Both walks must split words the same way, because a spelling that was never asked
// about would pass as known.
std::vector<std::string> spellingsOf(const std::string& word) {
    const std::string spoken = spokenForm(word);
    const std::size_t n = word.size();
    // The test on n comes first, so that word[n - 2] stays within the word. CAFFE' gives both
    // "caffè" and "caffé", and either one is enough for the dictionary.
    const bool accentedE =
        n >= 2 && word[n - 1] == '\'' && (word[n - 2] == 'E' || word[n - 2] == 'e');
    if (!accentedE) return {spoken};
    // The voice's spelling ends in the grave è (2 bytes); the acute é is the other one.
    return {spoken, spoken.substr(0, spoken.size() - 2) + "\xC3\xA9"};
}

// DELL'ACQUA is cut at its apostrophe: the first part becomes "della", "delle", "delli", "dello"
// and "dellu", the second "acqua". The loop ends when the next apostrophe is the last character,
// so the accent of PERCHE' stays on the word for spellingsOf to read.
std::vector<std::vector<std::string>> dictionaryPartsOf(const std::string& word) {
    std::vector<std::vector<std::string>> parts;
    std::string rest = word;
    for (std::size_t cut = rest.find('\''); cut != std::string::npos && cut + 1 < rest.size();
         cut = rest.find('\'')) {
        std::vector<std::string> restored;
        for (const char* vowel : {"A", "E", "I", "O", "U"}) {
            restored.push_back(spokenForm(rest.substr(0, cut) + vowel));
        }
        parts.push_back(restored);
        rest = rest.substr(cut + 1);
    }
    parts.push_back(spellingsOf(rest));
    return parts;
}

SpellingAnswer unknownSpellings(const std::set<std::string>& spellings) {
    SpellingAnswer answer;
    std::string input;
    for (const std::string& s : spellings) input += s + "\n";
    // With -l hunspell prints only the words it does not know, so silence about a spelling means
    // it is known. The encoding is given because the accented letters are sent as UTF-8.
    ChildResult run = runChild(kHunspell, {"hunspell", "-d", "it_IT", "-i", "utf-8", "-l"}, input);
    if (!run.succeeded()) {
        answer.failure = failureOf(run, kHunspell);
        if (run.ending == ChildResult::Ending::notStarted) {
            answer.failure += " (installare hunspell e hunspell-it)";
        } else if (run.ending == ChildResult::Ending::exited) {
            answer.failure += " (\u00e8 installato il dizionario italiano hunspell-it?)";
        }
        return answer;
    }
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) answer.unknown.insert(line);
    }
    return answer;
}

SpellFigures checkSpelling(const std::vector<std::pair<Entry, std::string>>& items,
                           const Lists& lists, Report& report) {
    SpellFigures figures;
    // The sentinel travels in the same run as the real spellings, so it tests the very answer that
    // is used below.
    std::set<std::string> spellings = {kSentinel};
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            for (const auto& part : dictionaryPartsOf(word))
                spellings.insert(part.begin(), part.end());
        }
    }
    const SpellingAnswer answer = unknownSpellings(spellings);
    if (!answer.failure.empty()) {
        report.checkFailed("ortografia", 0, "dizionario", answer.failure);
        return figures;
    }
    const std::set<std::string>& unknown = answer.unknown;
    // An answer without the sentinel would make every word look correct, so the check is reported
    // as failed and the figures stay at zero.
    if (unknown.count(kSentinel) == 0) {
        report.checkFailed(
            "ortografia", 0, "dizionario",
            "hunspell accetta la parola inventata \"" + std::string(kSentinel) + "\"");
        return figures;
    }

    std::set<std::string> reported;
    std::set<std::string> accepted;
    std::set<std::string> words;
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            words.insert(word);
            // Every part must have at least one spelling that hunspell did not reject. For
            // DELL'ACQUA, "della" is enough for the first part, even though "dellu" is unknown.
            bool known = true;
            for (const auto& part : dictionaryPartsOf(word)) {
                known = known && std::any_of(part.begin(), part.end(), [&](const std::string& s) {
                            return unknown.count(s) == 0;
                        });
            }
            if (known) continue;
            // The list is asked only after hunspell has rejected the word. So accepted holds just
            // the words that still need their entry, which the loop at the end relies on.
            if (lists.find("spelling", word) != nullptr) {
                accepted.insert(word);
                continue;
            }
            // A word that comes back is warned about once, at the first place it stands.
            if (reported.insert(word).second) {
                report.warning(label, entry.line, "ortografia",
                               shown(word) +
                                   " non \u00e8 nel dizionario italiano: correggerla, o "
                                   "aggiungerla con il motivo alla sezione \"spelling\" di " +
                                   lists.whereToAdd);
            }
        }
    }
    figures.checked = words.size();
    figures.excepted = accepted.size();
    // Where no entry could be read (files of line feeds alone), no entry of the lists can be told
    // unneeded.
    if (words.empty()) return figures;
    if (auto section = lists.sections.find("spelling"); section != lists.sections.end()) {
        for (const ListEntry& e : section->second) {
            if (accepted.count(e.words.front()) == 0) {
                report.note(lists.label, e.line, "ortografia",
                            shown(e.words.front()) +
                                ": nessuna parola del vocabolario ha pi\u00f9 bisogno della voce");
            }
        }
    }
    return figures;
}

// Phrases go in before words, so an unknown word found in both is reported at its phrase. Each
// item carries the label of its own file for the warning.
SpellFigures checkVocabularySpelling(const VocabFile& frasi, const std::vector<Entry>& phrases,
                                     const std::vector<Word>& words, const Lists& lists,
                                     Report& report) {
    std::vector<std::pair<Entry, std::string>> spellItems;
    for (const Entry& p : phrases) spellItems.push_back({p, frasi.label});
    for (const Word& w : words) spellItems.push_back({Entry{w.text, w.line}, w.label});
    return checkSpelling(spellItems, lists, report);
}

}  // namespace vm
