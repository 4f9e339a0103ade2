// The check of every phrase: words, endings, apostrophes.
#include "tools/vocab_check/phrases.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/vocab_check/targets.h"

namespace vm {

// Splits phrases into words and reports, phrase by phrase, whatever would keep an article and a
// noun from following them well. The whole list is first read for endings that come back too often
// and for the share of similes, then each phrase is checked for repeats, length, characters,
// spaces and its last word. The lists supply the endings that are only discouraged, while the
// articles and joined forms are fixed here. Findings go to the report as warnings, and a phrase
// may collect several. The same word split gives the metre the written words that it pairs with
// the spoken ones.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space closes the last word, which would otherwise be lost. Runs of separators give
    // no empty words, and an apostrophe stays inside its word: "VEDO, L'ALBA" gives VEDO and
    // L'ALBA.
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
        // This also refuses two apostrophes in a row, since the second has no capital before it.
        if (i == 0 || !isCapital(text[i - 1])) return false;
        // Only a capital right after the apostrophe makes an elision. In "L' ALBA" a space
        // follows, so the mark is taken as an accent and refused after the consonant L, while
        // "CITTA' ALTA" passes because A is a vowel.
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
        // Similes are held to a share of the whole list instead, so they stay out of the tally of
        // repeated endings and are not reported under both rules.
        if (lists.find("simile ending", words.back()) != nullptr) {
            ++similes;
            continue;
        }
        byEnding[words.back()].push_back(phrase.line);
    }
    for (const auto& [ending, lines] : byEnding) {
        if (static_cast<int>(lines.size()) <= kMaxSameEnding) continue;
        std::string where;
        for (int line : lines) where += (where.empty() ? "" : ", ") + std::to_string(line);
        // The warning sits on the first phrase over the limit: with a limit of 3, lines[3] is the
        // fourth phrase with that ending. The test above guarantees that this index exists.
        report.warning(file.label, lines[kMaxSameEnding], "ripetizione",
                       std::to_string(lines.size()) + " frasi finiscono in " + ending + " (righe " +
                           where + "), al pi\u00f9 " + std::to_string(kMaxSameEnding) +
                           ": i loro versi si somigliano");
    }
    if (!phrases.empty() &&
        static_cast<double>(similes) > kMaxSimileShare * static_cast<double>(phrases.size())) {
        const auto share = percentAgainstLimit(
            100.0 * similes / static_cast<double>(phrases.size()), 100.0 * kMaxSimileShare);
        report.warning(file.label, 0, "similitudini",
                       std::to_string(similes) + " delle " + std::to_string(phrases.size()) +
                           " frasi " +
                           (similes == 1 ? "\u00e8 una similitudine" : "sono similitudini") + " (" +
                           share.figure + "), al pi\u00f9 " + share.limit +
                           ": un nome qualsiasi ha di rado la qualit\u00e0 che la similitudine "
                           "gli d\u00e0");
    }
}

void checkPhrases(const VocabFile& file, const std::vector<Entry>& phrases, const Lists& lists,
                  Report& report) {
    checkPhraseEndings(file, phrases, lists, report);
    std::map<std::string, int> firstLine;
    for (const Entry& phrase : phrases) {
        const std::string& text = phrase.text;
        // emplace leaves an existing entry alone, so a third copy of a phrase still points to the
        // line of the first one, not of the second.
        auto [it, fresh] = firstLine.emplace(text, phrase.line);
        if (!fresh) {
            report.warning(file.label, phrase.line, "doppione",
                           "la stessa frase sta alla riga " + std::to_string(it->second));
        }
        if (text.size() > kMaxPhraseLength) {
            report.warning(file.label, phrase.line, "lunghezza",
                           std::to_string(text.size()) + " caratteri, al pi\u00f9 " +
                               std::to_string(kMaxPhraseLength));
        }
        bool charactersOk = std::all_of(text.begin(), text.end(), [](char c) {
            return isCapital(c) || c == ' ' || c == '\'' || c == ',';
        });
        if (!charactersOk || text.empty() || !apostrophesAreSound(text)) {
            report.warning(file.label, phrase.line, "caratteri",
                           shown(text) +
                               ": solo maiuscole, spazi singoli, virgole e apostrofi dopo una "
                               "lettera");
            // The checks below call front() and back(), which need a text that is not empty, and
            // they read its words as capitals. A phrase refused here gets no warning about its
            // spaces or its ending.
            continue;
        }
        // Wrong spaces do not stop the checks: wordsOf skips them, so the last word is still found
        // and judged.
        if (text.find("  ") != std::string::npos || text.front() == ' ' || text.back() == ' ') {
            report.warning(file.label, phrase.line, "spazi",
                           shown(text) + ": gli spazi vanno singoli, tra le parole");
        }
        char last = text.back();
        std::vector<std::string> words = wordsOf(text);
        // A text of spaces or commas alone passes the character check but has no words. This
        // branch must come first, because the following ones call words.back(). The chain gives a
        // phrase one warning about its ending at most, and the fixed forms come before those of
        // the lists.
        if (last == ',' || words.empty()) {
            report.warning(file.label, phrase.line, "fine della frase",
                           shown(text) + " non pu\u00f2 essere seguita da un articolo");
        } else if (forbiddenEndings().count(words.back()) != 0) {
            report.warning(file.label, phrase.line, "fine della frase",
                           shown(text) + " finisce in " + words.back() +
                               ", che vuole un articolo unito o lo \u00e8");
        } else if (const ListEntry* plural = lists.find("plural phrase ending", words.back())) {
            report.warning(file.label, phrase.line, "fine della frase",
                           shown(text) + " finisce in " + words.back() +
                               ", che vuole un plurale dopo di s\u00e9" + plural->because());
        } else if (const ListEntry* grim = lists.find("grim phrase ending", words.back())) {
            report.warning(file.label, phrase.line, "fine della frase",
                           shown(text) + " finisce in " + words.back() +
                               ", che diventa macabro quando la parola dopo \u00e8 una persona" +
                               grim->because());
        } else if (const ListEntry* generic = lists.find("generic phrase ending", words.back())) {
            report.warning(file.label, phrase.line, "fine della frase",
                           shown(text) + " finisce in " + words.back() +
                               ", che prende qualunque nome senza farne un'immagine" +
                               generic->because());
        } else if (last == '\'' && !isVowel(text[text.size() - 2])) {
            report.warning(file.label, phrase.line, "fine della frase",
                           shown(text) + " finisce con un'elisione");
        }
    }
}

}  // namespace vm
