// The check of every rhyming word: article, beginnings, plurals and the hand lists.
#include "words.h"
#include "targets.h"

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

#include "spelling.h"
#include "child_process.h"

namespace vocab {

std::size_t longestArticle(const vm::ArticleTable& articles, const std::string& word) {
    auto articleClass = static_cast<std::size_t>(vm::articleClassOf(word));
    return std::max(articles.text[articleClass].size(),
                    articles.text[articleClass + vm::kIndefiniteOffset].size());
}

bool needsLo(const std::string& word) {
    if (word.empty()) return false;
    std::string start = word.substr(0, 2);
    return word[0] == 'Z' || word[0] == 'X' || word[0] == 'Y' || start == "GN" || start == "PS" ||
           start == "PN";
}

void checkWord(const Word& word, const vm::ArticleTable& articles, WordFigures& figures,
               Report& report) {
    const std::string& text = word.text;
    bool accent = !text.empty() && text.back() == '\'';
    std::string letters = accent ? text.substr(0, text.size() - 1) : text;
    bool lettersOk = !letters.empty() && std::all_of(letters.begin(), letters.end(), isCapital);
    if (!lettersOk || (accent && !isVowel(letters.back()))) {
        report.fail(word.label, word.line, "characters",
                    shown(text) +
                        ": a word is capitals only, with an accent apostrophe after a final vowel");
        return;
    }
    if (text.size() > kMaxWordLength) {
        report.fail(
            word.label, word.line, "length",
            std::to_string(text.size()) + " characters, at most " + std::to_string(kMaxWordLength));
    }
    double articleClass = vm::articleClassOf(text);
    if (articleClass == 6) {
        ++figures.plurals;
        report.fail(word.label, word.line, "plural",
                    shown(text) +
                        " ends in I: the composer gives it GLI or I, and a plural reads wrong "
                        "after the phrases");
        return;
    }
    if (articleClass == 3 || articleClass == 4) {
        ++figures.vowelBeginnings;
        report.fail(
            word.label, word.line, "beginning",
            shown(text) + " begins with a vowel or H: the line would show the elided article, " +
                articles.text[static_cast<std::size_t>(articleClass)] + ", followed by a space");
        return;
    }
    char last = letters.back();
    if (last != 'A' && last != 'O' && last != 'E' && !accent) {
        report.fail(
            word.label, word.line, "ending",
            shown(text) +
                ": a noun ends in A or A' (feminine), O, E or an accented vowel (masculine)");
        return;
    }
    if (vm::genderCodeOf(text) != "1") return;  // feminine: LA/UNA before any consonant
    if (needsLo(text)) {
        report.fail(word.label, word.line, "masculine beginning",
                    shown(text) + " takes LO/UNO, but the composer gives it " + articles.text[1] +
                        "/" + articles.text[8] + " or the line looks wrong; such words stay out");
    } else if (articleClass == 2 && text[0] != 'S') {
        report.fail(word.label, word.line, "masculine beginning",
                    shown(text) + " begins with two consonants: the composer gives it " +
                        articles.text[2] + "/" + articles.text[9] + ", but it takes IL/UN");
    }
}

void checkWordLists(const Word& word, const Lists& lists,
                    const std::map<std::string, std::string>& dictionaryFlags, Report& report) {
    const std::string& text = word.text;
    if (const ListEntry* e = lists.find("not a noun", text)) {
        report.fail(
            word.label, word.line, "not a noun",
            shown(text) + " is no singular noun that takes both IL/LA and UN/UNA" + e->because());
    }
    if (const ListEntry* e = lists.find("taste", text)) {
        report.fail(word.label, word.line, "taste",
                    shown(text) + " is unpleasant or has a double meaning: it can turn a line ugly" +
                        e->because());
    }
    if (const ListEntry* e = lists.find("rare", text)) {
        report.fail(word.label, word.line, "rare",
                    shown(text) + " is a word an ordinary reader does not know" + e->because());
    }
    if (const ListEntry* e = lists.find("technical", text)) {
        report.fail(word.label, word.line, "technical",
                    shown(text) + " is a trade or technical word an ordinary reader cannot picture" +
                        e->because());
    }
    if (const ListEntry* e = lists.find("regional", text)) {
        report.fail(word.label, word.line, "regional",
                    shown(text) + " is a regional word, unknown to readers elsewhere" +
                        e->because());
    }
    if (const ListEntry* e = lists.find("abstract", text)) {
        report.fail(word.label, word.line, "abstract",
                    shown(text) +
                        " is a quality, not a thing: it reads as nonsense after most phrases" +
                        e->because());
    }
    if (const ListEntry* e = lists.find("month or feast", text)) {
        report.fail(word.label, word.line, "month or feast",
                    shown(text) +
                        " is a month, a day or a feast: an article before it reads wrong" +
                        e->because());
    }
    for (const ListEntry& e : lists.sections.count("misspelt") ? lists.sections.at("misspelt")
                                                               : std::vector<ListEntry>{}) {
        if (e.words[0] == text) {
            report.fail(word.label, word.line, "spelling",
                        shown(text) + " is not the noun: it is written " + e.words[1]);
        }
    }
    bool feminine = vm::genderCodeOf(text) == "2";
    if (feminine) {
        if (const ListEntry* e = lists.find("masculine in A", text)) {
            report.fail(
                word.label, word.line, "gender",
                shown(text) + " is masculine, but the composer gives it LA/UNA" + e->because());
        } else if (text.back() == 'A') {
            std::string lower;
            for (char c : text) lower += static_cast<char>(c - 'A' + 'a');
            auto flags = dictionaryFlags.find(lower);
            // The dictionary's flag R forms a plural in -I, its flag Q one in -E: R alone marks a
            // masculine noun.
            if (flags != dictionaryFlags.end() && flags->second.find('R') != std::string::npos &&
                flags->second.find('Q') == std::string::npos) {
                report.fail(
                    word.label, word.line, "gender",
                    shown(text) +
                        " has only a plural in -I in the dictionary: a masculine noun gets LA/UNA");
            }
        }
    } else if (const ListEntry* e = lists.find("feminine not in A", text)) {
        report.fail(word.label, word.line, "gender",
                    shown(text) + " is feminine, but the composer gives it IL/UN" + e->because());
    }
    std::string end = text.size() >= 3 ? text.substr(text.size() - 3) : "";
    if ((end == "ARE" || end == "ERE" || end == "IRE") &&
        lists.find("noun in ARE ERE IRE", text) == nullptr) {
        report.fail(word.label, word.line, "not a noun",
                    shown(text) + " ends like an infinitive; a noun in -" + end +
                        " passes only from the \"noun in ARE ERE IRE\" section of " +
                        lists.whereToAdd);
    }
}

void checkSynonyms(const std::vector<Word>& words, const Lists& lists, Report& report) {
    auto pairs = lists.sections.find("synonyms");
    if (pairs == lists.sections.end()) return;
    std::map<std::string, const Word*> at;
    for (const Word& w : words) at.emplace(w.text, &w);
    for (const ListEntry& e : pairs->second) {
        auto a = at.find(e.words[0]);
        auto b = at.find(e.words[1]);
        if (a == at.end() || b == at.end()) continue;
        report.fail(b->second->label, b->second->line, "synonyms",
                    shown(e.words[1]) + " says the same as " + shown(e.words[0]) + " (" +
                        a->second->label + ":" + std::to_string(a->second->line) + "); keep one");
    }
}

std::map<std::string, std::string> dictionaryFlagsOfA(Report& report) {
    std::map<std::string, std::string> flags;
    std::ifstream in(kDictionary, std::ios::binary);
    if (!in) {
        report.fail(kDictionary, 0, "dictionary", "cannot be read (install hunspell-it)");
        return flags;
    }
    for (std::string line; std::getline(in, line);) {
        std::size_t slash = line.find('/');
        if (slash == std::string::npos || slash == 0 || line[slash - 1] != 'a') continue;
        std::size_t end = line.find_first_of(" \t\r", slash);
        flags[line.substr(0, slash)] =
            line.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
    }
    return flags;
}

}  // namespace vocab
