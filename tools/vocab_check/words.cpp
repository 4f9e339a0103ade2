// The check of every rhyming word: article, beginnings, plurals and the hand lists.
#include "tools/vocab_check/words.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/vocab_check/spelling.h"
#include "tools/vocab_check/targets.h"

namespace vm {

// Judges each rhyming word by the article the program would give it, by its shape and by the hand
// lists, and gathers the counts for the summary. readWords joins the two files into one list,
// which checkWords then walks, giving each word to checkWord for its form and to checkWordLists
// for its meaning and gender. Both add to the same WordFigures, so limits on totals can be tested
// only after the walk. The dictionary's flags are read once beforehand and shared by all the
// words.
std::size_t longestArticle(const ArticleTable& articles, const std::string& word) {
    auto articleClass = static_cast<std::size_t>(articleClassOf(word));
    return std::max(articles.text[articleClass].size(),
                    articles.text[articleClass + kIndefiniteOffset].size());
}

// Tells the beginnings that want LO and UNO, such as ZAINO, GNOMO and PSICOLOGO. S before a
// consonant is not among them; checkWord handles it through the article class. A word of one
// letter is no problem, as substr then returns just that letter.
bool needsLo(const std::string& word) {
    if (word.empty()) return false;
    std::string start = word.substr(0, 2);
    return word[0] == 'Z' || word[0] == 'X' || word[0] == 'Y' || start == "GN" || start == "PS" ||
           start == "PN";
}

// The tests run from the coarsest to the finest, and most of them return once they have warned,
// because the later ones assume a well-formed singular word. Only the length warning lets the word
// go on to the next test.
void checkWord(const Word& word, const ArticleTable& articles, WordFigures& figures,
               Report& report) {
    const std::string& text = word.text;
    // The accent apostrophe is set aside before the letters are tested: CITTA' is judged as CITTA
    // plus an accent. A lone apostrophe leaves no letters, which makes lettersOk false, so back()
    // is not called on an empty string.
    bool accent = !text.empty() && text.back() == '\'';
    std::string letters = accent ? text.substr(0, text.size() - 1) : text;
    bool lettersOk = !letters.empty() && std::all_of(letters.begin(), letters.end(), isCapital);
    if (!lettersOk || (accent && !isVowel(letters.back()))) {
        report.warning(word.label, word.line, "caratteri",
                       shown(text) +
                           ": una parola \u00e8 di sole maiuscole, con un apostrofo d'accento "
                           "dopo una vocale finale");
        return;
    }
    // The length includes the accent apostrophe. 16 characters pass and 17 are warned about.
    if (text.size() > kMaxWordLength) {
        report.warning(word.label, word.line, "lunghezza",
                       std::to_string(text.size()) + " caratteri, al pi\u00f9 " +
                           std::to_string(kMaxWordLength));
    }
    double articleClass = articleClassOf(text);
    if (articleClass == 6) {
        ++figures.plurals;
        report.warning(word.label, word.line, "plurale",
                       shown(text) +
                           " finisce in I: il programma gli d\u00e0 GLI o I, e un plurale stona "
                           "dopo le frasi");
        return;
    }
    // A masculine noun of this class gets no warning of its own; checkWords holds the total
    // against kMaxMasculineVowelFirst once all the words are counted.
    if (articleClass == 3) ++figures.masculineVowelFirst;  // counted against their limit
    if (articleClass == 4) {
        ++figures.feminineVowelFirst;
        report.warning(
            word.label, word.line, "iniziale",
            shown(text) +
                " comincia con una vocale o con H: il verso mostrerebbe l'articolo "
                "eliso, " +
                articles.text[static_cast<std::size_t>(articleClass)] + " o " +
                articles.text[static_cast<std::size_t>(articleClass) + kIndefiniteOffset] +
                ", seguito da uno spazio");
        return;
    }
    // This reads the last letter without the apostrophe. TRIBU' passes because it has an accent,
    // while FILM is warned about, since the gender is told from the ending.
    char last = letters.back();
    if (last != 'A' && last != 'O' && last != 'E' && !accent) {
        report.warning(word.label, word.line, "desinenza",
                       shown(text) +
                           ": un nome finisce in A o A' (femminile), in O, E o una vocale "
                           "accentata (maschile)");
        return;
    }
    if (genderCodeOf(text) != "1") return;  // feminine: LA/UNA before any consonant
    // This is asked before the article class, so GNOMO gets the message about LO and not the one
    // about two consonants, which would ask for IL.
    if (needsLo(text)) {
        report.warning(word.label, word.line, "iniziale maschile",
                       shown(text) + " vuole LO/UNO, ma il programma gli d\u00e0 " +
                           articles.text[1] + "/" + articles.text[8] +
                           " o il verso stona; parole cos\u00ec restano fuori");
    } else if (articleClass == 2 && text[0] != 'S') {
        // Class 2 is right for S before a consonant, as in SPECCHIO, so words with S are left
        // alone. TRENO also begins with two consonants but takes IL and UN, and so it is warned
        // about.
        report.warning(word.label, word.line, "iniziale maschile",
                       shown(text) + " comincia con due consonanti: il programma gli d\u00e0 " +
                           articles.text[2] + "/" + articles.text[9] + ", ma vuole IL/UN");
    }
}

// Looks the word up in each hand list in turn. Unlike checkWord it does not return at the first
// warning, so a word that stands in several lists is reported for each of them. checkWords calls
// it for every word, also for those checkWord has already warned about.
void checkWordLists(const Word& word, const Lists& lists,
                    const std::map<std::string, std::string>& dictionaryFlags, WordFigures& figures,
                    Report& report) {
    const std::string& text = word.text;
    if (const ListEntry* e = lists.find("not a noun", text)) {
        report.warning(word.label, word.line, "non un nome",
                       shown(text) +
                           " non \u00e8 un nome singolare che prenda sia IL/LA sia UN/UNA" +
                           e->because());
    }
    if (const ListEntry* e = lists.find("taste", text)) {
        ++figures.unpleasant;
        report.warning(word.label, word.line, "gusto",
                       shown(text) +
                           " \u00e8 sgradevole o ha un doppio senso: pu\u00f2 guastare un verso" +
                           e->because());
    }
    if (const ListEntry* e = lists.find("rare", text)) {
        ++figures.rare;
        report.warning(
            word.label, word.line, "rara",
            shown(text) + " \u00e8 una parola che un lettore comune non conosce" + e->because());
    }
    if (const ListEntry* e = lists.find("technical", text)) {
        ++figures.technical;
        report.warning(word.label, word.line, "tecnica",
                       shown(text) +
                           " \u00e8 una parola di mestiere o tecnica, che un lettore comune non "
                           "sa immaginare" +
                           e->because());
    }
    if (const ListEntry* e = lists.find("regional", text)) {
        ++figures.regional;
        report.warning(word.label, word.line, "regionale",
                       shown(text) +
                           " \u00e8 una parola regionale, sconosciuta ai lettori di altre regioni" +
                           e->because());
    }
    if (const ListEntry* e = lists.find("abstract", text)) {
        report.warning(word.label, word.line, "astratta",
                       shown(text) +
                           " \u00e8 una qualit\u00e0, non una cosa: dopo quasi ogni frase suona "
                           "insensata" +
                           e->because());
    }
    if (const ListEntry* e = lists.find("month or feast", text)) {
        report.warning(word.label, word.line, "mese o festa",
                       shown(text) +
                           " \u00e8 un mese, un giorno o una festa: un articolo davanti stona" +
                           e->because());
    }
    // The section is walked by hand because the second word of the matching entry, the right
    // spelling, goes into the message. An absent section is replaced by an empty list, since at()
    // would throw.
    for (const ListEntry& e : lists.sections.count("misspelt") ? lists.sections.at("misspelt")
                                                               : std::vector<ListEntry>{}) {
        if (e.words[0] == text) {
            report.warning(word.label, word.line, "ortografia",
                           shown(text) + " non \u00e8 il nome: si scrive " + e.words[1]);
        }
    }
    bool feminine = genderCodeOf(text) == "2";
    if (feminine) {
        // The hand list comes before the dictionary, so a word it names gets this one warning
        // about its gender and not a second one from the flags.
        if (const ListEntry* e = lists.find("masculine in A", text)) {
            report.warning(word.label, word.line, "genere",
                           shown(text) + " \u00e8 maschile, ma il programma gli d\u00e0 LA/UNA" +
                               e->because());
        } else if (text.back() == 'A') {
            // The dictionary's keys are in lower case, so POETA is looked up as "poeta". Shifting
            // each letter this way is right only for A to Z; a word with a final accent ends in an
            // apostrophe and does not come here.
            std::string lower;
            for (char c : text) lower += static_cast<char>(c - 'A' + 'a');
            auto flags = dictionaryFlags.find(lower);
            // The dictionary's flag R forms a plural in -I, its flag Q one in -E: R alone marks a
            // masculine noun.
            if (flags != dictionaryFlags.end() && flags->second.find('R') != std::string::npos &&
                flags->second.find('Q') == std::string::npos) {
                // A word that the dictionary lacks, or that has both flags, gets no warning: only
                // R without Q is taken as a sign.
                report.warning(word.label, word.line, "genere",
                               shown(text) +
                                   " ha nel dizionario solo un plurale in -I: un nome maschile "
                                   "riceverebbe LA/UNA");
            }
        }
    } else if (const ListEntry* e = lists.find("feminine not in A", text)) {
        report.warning(
            word.label, word.line, "genere",
            shown(text) + " \u00e8 femminile, ma il programma gli d\u00e0 IL/UN" + e->because());
    }
    // Words shorter than three letters give an empty ending, which matches none of the three;
    // without the test the position would wrap below zero.
    std::string end = text.size() >= 3 ? text.substr(text.size() - 3) : "";
    // Here the list excuses a word instead of accusing it: MARE ends like an infinitive and passes
    // only if the section names it.
    if ((end == "ARE" || end == "ERE" || end == "IRE") &&
        lists.find("noun in ARE ERE IRE", text) == nullptr) {
        report.warning(word.label, word.line, "non un nome",
                       shown(text) + " finisce come un infinito; un nome in -" + end +
                           " passa solo dalla sezione \"noun in ARE ERE IRE\" di " +
                           lists.whereToAdd);
    }
}

// Each entry is a pair, and it matters only when the vocabulary holds both words. The warning is
// placed at the second word of the pair and points to the first, so the order within the entry
// decides which word is reported.
void checkSynonyms(const std::vector<Word>& words, const Lists& lists, Report& report) {
    auto pairs = lists.sections.find("synonyms");
    if (pairs == lists.sections.end()) return;
    std::map<std::string, const Word*> at;
    // emplace keeps the first place of a repeated word. The pointers lead into words, which must
    // not change while the map is in use.
    for (const Word& w : words) at.emplace(w.text, &w);
    for (const ListEntry& e : pairs->second) {
        auto a = at.find(e.words[0]);
        auto b = at.find(e.words[1]);
        if (a == at.end() || b == at.end()) continue;
        report.warning(b->second->label, b->second->line, "sinonimi",
                       shown(e.words[1]) + " dice lo stesso di " + shown(e.words[0]) + " (" +
                           a->second->label + ":" + std::to_string(a->second->line) +
                           "): tenerne uno");
    }
}

// Maps each dictionary word in -a to its flags, the text after the slash; other lines are skipped,
// since only feminine words in A are looked up here.
std::map<std::string, std::string> dictionaryFlagsOfA(Report& report) {
    std::map<std::string, std::string> flags;
    std::ifstream in(kDictionary, std::ios::binary);
    if (!in) {
        // The failure is reported and an empty map returned, so the test by flags finds nothing
        // while the other word checks go on.
        report.checkFailed(kDictionary, 0, "dizionario",
                           "non si pu\u00f2 leggere (installare hunspell-it)");
        return flags;
    }
    for (std::string line; std::getline(in, line);) {
        std::size_t slash = line.find('/');
        // The test for a slash at 0 must come before line[slash - 1], which would otherwise read
        // in front of the line.
        if (slash == std::string::npos || slash == 0 || line[slash - 1] != 'a') continue;
        // The flags end at the first space, tab or carriage return. In "rosa/Q" followed by a tab,
        // the slash is at 4 and the tab at 6, so 6 - 4 - 1 leaves one character, "Q". Without such
        // an end the rest of the line is taken.
        std::size_t end = line.find_first_of(" \t\r", slash);
        flags[line.substr(0, slash)] =
            line.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
    }
    return flags;
}

// A missing file counts as an empty one, so the other is still checked. The first file's words go
// in before the second's, and that order makes a word found in both a repeat in the second.
WordsRead readWords(const VocabFile& parole, const VocabFile& parole2, Report& report) {
    WordsRead read;
    std::vector<Entry> first =
        parole.present ? firstFileWords(parole, report) : std::vector<Entry>{};
    std::vector<Entry> second;
    if (parole2.present) {
        second = secondFileWords(parole2, report);
    }
    for (const Entry& e : first) read.words.push_back({e.text, parole.label, e.line});
    for (const Entry& e : second) read.words.push_back({e.text, parole2.label, e.line});
    read.inFirst = first.size();
    read.inSecond = second.size();
    return read;
}

// Returns the number of distinct words. The counts in figures are added to and not reset, so the
// caller must pass fresh ones.
std::size_t checkWords(const std::vector<Word>& words, const ArticleTable& articles,
                       const Lists& lists, const std::string& countLabel, WordFigures& figures,
                       Report& report) {
    std::map<std::string, std::string> dictionaryFlags = dictionaryFlagsOfA(report);
    std::map<std::string, const Word*> firstStand;
    for (const Word& word : words) {
        checkWord(word, articles, figures, report);
        checkWordLists(word, lists, dictionaryFlags, figures, report);
        // emplace does not replace an entry, so a third copy of a word is also reported against
        // the first place and not against the second.
        auto [it, fresh] = firstStand.emplace(word.text, &word);
        if (!fresh) {
            report.warning(word.label, word.line, "doppione",
                           shown(word.text) + " sta gi\u00e0 in " + it->second->label + ":" +
                               std::to_string(it->second->line) +
                               ": una parola che torna pu\u00f2 rimare con s\u00e9 stessa");
        }
    }
    checkSynonyms(words, lists, report);
    if (figures.masculineVowelFirst > kMaxMasculineVowelFirst) {
        report.warning(countLabel, 0, "iniziale",
                       counted(figures.masculineVowelFirst, "nome maschile comincia",
                               "nomi maschili cominciano") +
                           " con una vocale o con H, al pi\u00f9 " +
                           std::to_string(kMaxMasculineVowelFirst) + ": con " + articles.text[3] +
                           " il verso mostra l'articolo eliso seguito da uno spazio");
    }
    // The size is cast because the target is a signed int. Repeated words do not help to reach it:
    // 1000 words with one repeat are 999 distinct ones and bring the warning.
    if (static_cast<int>(firstStand.size()) < kMinDistinctWords) {
        report.warning(countLabel, 0, "numero",
                       counted(static_cast<long long>(firstStand.size()), "parola distinta",
                               "parole distinte") +
                           " nei due file, almeno " + std::to_string(kMinDistinctWords));
    }
    return firstStand.size();
}

}  // namespace vm
