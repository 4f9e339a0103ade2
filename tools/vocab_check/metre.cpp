// The metre: every entry read as syllables and stresses, every line the composer can build
// counted, and the shares held to their targets.
#include "tools/vocab_check/metre.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>

#include "tools/vocab_check/phrases.h"
#include "tools/vocab_check/rhyme_key.h"
#include "tools/vocab_check/targets.h"

namespace vm {

namespace {

const char* const kStress = "\xCB\x88";  // ˈ
// spokenWord drops these first: left in, either would cut a run of vowels in two or hide a vowel
// that ends the word.
const char* const kIgnored[] = {
    "\xCB\x8C",  // ˌ, a secondary stress: no stress of the verse
    "\xCB\x90",  // ː, length
};

// Each string is one whole character, since the open vowels take two bytes in UTF-8. Glides such
// as j and w are not in the set, so they count as consonants and make no syllable.
bool isVowelSound(const std::string& c) {
    static const std::set<std::string> vowels = {
        "a", "e", "i", "o", "u", "\xC9\x9B", "\xC9\x94", "\xC9\xAA", "\xCA\x8A"};  // ɛ ɔ ɪ ʊ
    return vowels.count(c) != 0;
}

// The vowels that can lose their syllable beside another vowel; spokenWord counts one only when it
// is stressed or has no full vowel in its run.
bool isHighVowel(const std::string& c) {
    return c == "i" || c == "u" || c == "\xC9\xAA" || c == "\xCA\x8A";  // ɪ ʊ
}

// The spoken form of a phrase, word by word, as espeak-ng is given it; a comma is only a pause.
std::string spokenPhrase(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + spokenForm(w);
    return out;
}

// Text with other characters is left out of the metre, not reported here. Empty text is refused
// too, which lets checkMetre call back() on an article that passed.
bool speakable(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return isCapital(c) || c == '\'' || c == ' ' || c == ',';
    });
}

std::vector<std::string> splitOnSpaces(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The reading of one word: the lists' override when there is one (an override that espeak-ng
// already agrees with is noted), otherwise the voice's.
Verse readingOf(const std::string& word, const std::string& phonemes, const Lists& lists,
                bool& overridden, Report& report, std::set<int>& agreedOverrides) {
    Verse spoken = spokenWord(phonemes);
    overridden = false;
    const ListEntry* e = lists.find("syllables", word);
    if (e == nullptr || e->words[0] != word) return spoken;
    std::optional<Verse> listed = overrideReading(word, e->words[1]);
    if (!listed) return spoken;  // the lists' reader has named the entry already
    overridden = true;
    if (listed->syllables == spoken.syllables && listed->stresses == spoken.stresses &&
        agreedOverrides.insert(e->line).second) {
        report.note(lists.label, e->line, "sillabe",
                    shown(word) + ": espeak-ng la legge ora da s\u00e9 come " + e->words[1] +
                        "; togliere la voce");
    }
    return *listed;
}

// Keeps the entries that break more than half of their lines, most lines off first.
std::vector<OffMetre> offMetre(std::vector<OffMetre> entries) {
    std::vector<OffMetre> out;
    for (OffMetre& e : entries) {
        // Exactly half is not enough: 10 lines off of 20 drops the entry, 11 of 20 keeps it. An
        // entry that stood in no line is dropped.
        if (e.lines > 0 && 2 * e.off > e.lines) out.push_back(std::move(e));
    }
    // The stable sort leaves entries with equal counts in the order of their files.
    std::stable_sort(out.begin(), out.end(),
                     [](const OffMetre& a, const OffMetre& b) { return a.off > b.off; });
    return out;
}

}  // namespace

Verse spokenWord(const std::string& phonemes) {
    std::vector<std::string> chars;
    for (const std::string& c : charactersOf(phonemes)) {
        if (std::find(std::begin(kIgnored), std::end(kIgnored), c) == std::end(kIgnored))
            chars.push_back(c);
    }
    std::size_t stressedVowel = chars.size();
    for (std::size_t i = chars.size(); i-- > 0;) {
        if (chars[i] != kStress) continue;
        for (std::size_t k = i + 1; k < chars.size(); ++k) {
            if (isVowelSound(chars[k])) {
                stressedVowel = k;
                break;
            }
        }
        break;
    }
    Verse v;
    for (std::size_t i = 0; i < chars.size();) {
        if (!isVowelSound(chars[i])) {
            ++i;
            continue;
        }
        // A run of vowels, which stress marks do not break: its syllables are its full vowels
        // (an unstressed i or u leans on its neighbour), at least one.
        std::vector<std::size_t> full;
        std::size_t first = i;
        for (; i < chars.size() && (isVowelSound(chars[i]) || chars[i] == kStress); ++i) {
            if (!isVowelSound(chars[i])) continue;
            if (!isHighVowel(chars[i]) || i == stressedVowel) full.push_back(i);
        }
        if (full.empty()) full.push_back(first);
        if (stressedVowel >= first && stressedVowel < i) {
            auto at = std::find(full.begin(), full.end(), stressedVowel);
            v.stresses.push_back(v.syllables + 1 + static_cast<int>(at - full.begin()));
        }
        v.syllables += static_cast<int>(full.size());
    }
    std::vector<std::string> sounds;
    for (const std::string& c : chars) {
        if (c != kStress && c != "(" && c != ")") sounds.push_back(c);
    }
    v.vowelFirst = !sounds.empty() && isVowelSound(sounds.front());
    v.vowelLast = !sounds.empty() && isVowelSound(sounds.back());
    return v;
}

// Reads an entry such as "3/2": three syllables, stressed on the second. Anything malformed gives
// no value, and readingOf then keeps the voice's reading.
std::optional<Verse> overrideReading(const std::string& word, const std::string& reading) {
    std::size_t slash = reading.find('/');
    // Asks for one slash with digits on both sides, so "3/", "/2" and "3/2/1" are refused before
    // atoi sees them.
    if (slash == std::string::npos || slash == 0 || slash + 1 == reading.size() ||
        reading.find_first_not_of("0123456789/") != std::string::npos ||
        reading.find('/', slash + 1) != std::string::npos) {
        return std::nullopt;
    }
    Verse v;
    v.syllables = std::atoi(reading.substr(0, slash).c_str());
    int stressed = std::atoi(reading.substr(slash + 1).c_str());
    if (v.syllables < 1 || stressed < 1 || stressed > v.syllables) return std::nullopt;
    v.stresses = {stressed};
    // The entry says nothing of the end vowels, so they come from the spelling. Apostrophes are
    // dropped, so PERCHE' ends in a vowel, and a silent H at the start is passed over.
    std::string letters;
    for (char c : word) {
        if (isCapital(c)) letters += c;
    }
    std::size_t start = !letters.empty() && letters[0] == 'H' ? 1 : 0;
    v.vowelFirst = start < letters.size() && isVowel(letters[start]);
    v.vowelLast = !letters.empty() && isVowel(letters.back());
    return v;
}

// Two vowels that meet across the join share one syllable. With 7 syllables ending in a vowel
// before 4 that begin with one and stress their 3rd, the offset is 6: 10 syllables, the stress on
// the 9th. A side without syllables changes nothing, so a line can be built up from an empty
// Verse.
Verse joined(const Verse& a, const Verse& b) {
    if (a.syllables == 0) return b;
    if (b.syllables == 0) return a;
    Verse v;
    int offset = a.syllables - (a.vowelLast && b.vowelFirst ? 1 : 0);
    v.syllables = offset + b.syllables;
    v.stresses = a.stresses;
    for (int s : b.stresses) {
        // When the shared syllable is stressed on both sides it is kept once: 5 syllables stressed
        // on the 5th, then a stress on the 1st, give offset 4 and again 5. The positions stay in
        // rising order without repeats.
        if (v.stresses.empty() || offset + s > v.stresses.back()) v.stresses.push_back(offset + s);
    }
    v.vowelFirst = a.vowelFirst;
    v.vowelLast = b.vowelLast;
    return v;
}

Verse withArticle(const Verse& article, bool elided, const Verse& word) {
    Verse said = word;
    if (elided) said.vowelFirst = false;
    return joined(article, said);
}

std::string ordinal(int n) { return std::to_string(n) + "\u00aa"; }

std::string describe(const Verse& v) {
    std::string text = counted(v.syllables, "sillaba", "sillabe");
    text += v.stresses.empty()       ? ", senza accenti"
            : v.stresses.size() == 1 ? ", accento sulla sillaba"
                                     : ", accenti sulle sillabe";
    for (int s : v.stresses) text += " " + std::to_string(s);
    return text + (v.vowelLast ? ", finisce in vocale" : ", finisce in consonante");
}

namespace {

bool elided(const std::string& article) { return !article.empty() && article.back() == '\''; }

// The letters of an article that the voice is asked: of an elided article those before the
// apostrophe, when they hold a vowel.
std::string saidLetters(const std::string& article) {
    std::string letters = elided(article) ? article.substr(0, article.size() - 1) : article;
    return std::any_of(letters.begin(), letters.end(), isVowel) ? letters : std::string();
}

// What the voice is asked, in one run: the phrases, each on a line of its own, then the words,
// then the articles the composer can give them, an elided one by its letters before the
// apostrophe (UN' as UN; L', a consonant alone, is not asked).
struct SpokenItems {
    std::vector<const Entry*> phrases;
    std::vector<std::vector<std::string>> phraseWords;  // each phrase's words as written
    std::vector<const Word*> words;
    std::vector<std::string> articles;
    std::vector<std::string> asked;  // the spoken forms, in that order
};

SpokenItems spokenItems(const std::vector<Entry>& phrases, const std::vector<Word>& words,
                        const ArticleTable& articles) {
    SpokenItems items;
    for (const Entry& p : phrases) {
        if (!speakable(p.text)) continue;
        items.phrases.push_back(&p);
        items.phraseWords.push_back(wordsOf(p.text));
        items.asked.push_back(spokenPhrase(items.phraseWords.back()));
    }
    for (const Word& w : words) {
        if (!speakable(w.text) || w.text.find_first_of(" ,") != std::string::npos) continue;
        items.words.push_back(&w);
        items.asked.push_back(spokenForm(w.text));
    }
    for (const std::string& a : articles.text) {
        if (speakable(a) && !saidLetters(a).empty() &&
            std::find(items.articles.begin(), items.articles.end(), a) == items.articles.end()) {
            items.articles.push_back(a);
            items.asked.push_back(spokenForm(saidLetters(a)));
        }
    }
    return items;
}

// Every entry read as the metre counts it, each with its tally of lines.
struct Readings {
    std::vector<Verse> phrases;
    std::vector<OffMetre> phraseEntries;
    std::vector<Verse> words;
    std::vector<OffMetre> wordEntries;
    std::map<std::string, Verse> articles;
};

Readings readingsOf(const std::string& phraseLabel, const SpokenItems& items,
                    const std::vector<std::string>& phonemes, const Lists& lists, Report& report) {
    Readings readings;
    std::set<int> agreedOverrides;
    std::size_t next = 0;
    for (std::size_t i = 0; i < items.phrases.size(); ++i, ++next) {
        const Entry& phrase = *items.phrases[i];
        std::vector<std::string> said = splitOnSpaces(phonemes[next]);
        const std::vector<std::string>& written = items.phraseWords[i];
        OffMetre entry{phraseLabel, phrase.line, phrase.text, {}, false, 0, 0};
        if (said.size() != written.size()) {
            report.warning(phraseLabel, phrase.line, "pronuncia",
                           shown(phrase.text) + ": espeak-ng la legge come " +
                               counted(static_cast<long long>(said.size()), "parola", "parole") +
                               ", non " + std::to_string(written.size()));
        }
        Verse verse;
        for (std::size_t k = 0; k < written.size() && k < said.size(); ++k) {
            bool overridden = false;
            verse = joined(
                verse, readingOf(written[k], said[k], lists, overridden, report, agreedOverrides));
            entry.overridden = entry.overridden || overridden;
        }
        entry.reading = verse;
        readings.phrases.push_back(verse);
        readings.phraseEntries.push_back(entry);
    }
    for (const Word* w : items.words) {
        bool overridden = false;
        Verse v = readingOf(w->text, phonemes[next++], lists, overridden, report, agreedOverrides);
        readings.words.push_back(v);
        readings.wordEntries.push_back({w->label, w->line, w->text, v, overridden, 0, 0});
    }
    // An article leans on its word: it has syllables but no stress of the verse.
    for (const std::string& a : items.articles) {
        Verse v = spokenWord(phonemes[next++]);
        v.stresses.clear();
        readings.articles[a] = v;
    }
    return readings;
}

// Every word with each of its two articles, after every phrase: each line's last stress, and
// whether it is an endecasillabo and one with the classical accent.
void countLines(const SpokenItems& items, const ArticleTable& articles, Readings& readings,
                MetreFigures& figures) {
    long long verses = 0;
    long long classical = 0;
    for (std::size_t w = 0; w < items.words.size(); ++w) {
        auto articleClass = static_cast<std::size_t>(articleClassOf(items.words[w]->text));
        for (std::size_t slot : {articleClass, articleClass + kIndefiniteOffset}) {
            const std::string& article = articles.text[slot];
            auto said = readings.articles.find(article);
            Verse tail = withArticle(said == readings.articles.end() ? Verse{} : said->second,
                                     elided(article), readings.words[w]);
            for (std::size_t p = 0; p < readings.phrases.size(); ++p) {
                Verse line = joined(readings.phrases[p], tail);
                int last = line.lastStress();
                ++figures.lastStress[last];
                ++readings.phraseEntries[p].lines;
                ++readings.wordEntries[w].lines;
                if (last != kVerseStress) {
                    ++readings.phraseEntries[p].off;
                    ++readings.wordEntries[w].off;
                    continue;
                }
                ++verses;
                const auto beforeLast = line.stresses.end() - 1;
                for (int s : kClassicalStresses) {
                    if (std::find(line.stresses.begin(), beforeLast, s) != beforeLast) {
                        ++classical;
                        break;
                    }
                }
            }
        }
    }
    figures.counted = true;
    figures.lines = static_cast<long long>(readings.phrases.size() * readings.words.size() * 2);
    figures.verse = static_cast<double>(verses) / static_cast<double>(figures.lines);
    figures.classical = static_cast<double>(classical) / static_cast<double>(figures.lines);
}

// The shares of the lines against their targets.
void judgeMetre(const MetreFigures& figures, const std::string& label, Report& report) {
    if (figures.verse < kMinVerse) {
        const auto share = againstLimit(figures.verse, kMinVerse);
        report.warning(label, 0, "metro",
                       share.figure + " dei versi ha l'ultimo accento sulla " +
                           ordinal(kVerseStress) + " sillaba, almeno " + share.limit);
    }
    if (figures.classical < kMinClassical) {
        const auto share = againstLimit(figures.classical, kMinClassical);
        report.warning(label, 0, "metro",
                       share.figure +
                           " dei versi sono endecasillabi con un accento anche sulla 4\u00aa o "
                           "sulla 6\u00aa sillaba, almeno " +
                           share.limit);
    }
}

}  // namespace

MetreFigures checkMetre(const std::string& phraseLabel, const std::vector<Entry>& phrases,
                        const std::vector<Word>& words, const ArticleTable& articles,
                        const Lists& lists, const std::string& label, Report& report) {
    MetreFigures figures;
    const SpokenItems items = spokenItems(phrases, words, articles);
    if (items.phrases.empty() || items.words.empty()) return figures;
    const Phonemes phonemes = phonemesOf(items.asked);
    if (!phonemes.failure.empty()) {
        report.checkFailed("metro", 0, "pronuncia", phonemes.failure);
        return figures;
    }
    Readings readings = readingsOf(phraseLabel, items, phonemes.lines, lists, report);
    countLines(items, articles, readings, figures);
    figures.phrases = offMetre(std::move(readings.phraseEntries));
    figures.words = offMetre(std::move(readings.wordEntries));
    judgeMetre(figures, label, report);
    return figures;
}

}  // namespace vm
