// The hand-kept lists: what no rule of letters can tell (non-nouns, gender exceptions, unpleasant
// words and double meanings, synonyms, misspellings, phrase endings, rare, technical, regional
// and abstract words, accepted spellings).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vocab_check/report.h"

namespace vm {

// The hand-kept lists: what no rule of letters can tell.

struct ListEntry {
    std::vector<std::string> words;  // one word, or a pair (synonyms, misspelt and right form)
    std::string reason;  // as the report shows it: shownReason of the bytes after the tab
    int line = 0;

    std::string because() const { return reason.empty() ? "" : " (" + reason + ")"; }
};

struct Lists {
    std::string path;
    std::string label;       // the path as reports show it, made safe for the terminal
    std::string whereToAdd;  // the file a new entry goes to, as the advice names it
    std::map<std::string, std::vector<ListEntry>> sections;

    // The entry of a section that names the word; an entry "*ZIONE" names every word ending so.
    const ListEntry* find(const std::string& section, const std::string& word) const {
        auto it = sections.find(section);
        if (it == sections.end()) return nullptr;
        for (const ListEntry& e : it->second) {
            const std::string& w = e.words.front();
            if (w == word) return &e;
            if (w.size() > 1 && w[0] == '*' && word.size() >= w.size() - 1 &&
                word.compare(word.size() - (w.size() - 1), w.size() - 1, w, 1) == 0) {
                return &e;
            }
        }
        return nullptr;
    }
};

// A reason of the lists as the report may show it: printable ASCII and whole UTF-8 characters
// (the reasons are Italian prose, accents and all) as they are, every other byte as safeText
// shows it, so that a lists file can send the terminal no control sequence.
std::string shownReason(std::string_view bytes);

// The sections the checker reads, each with the number of words an entry names.
const std::map<std::string, std::size_t>& listSections();

// Reads the lists file: "= SECTION" starts a section; every other line is an entry, its words
// separated by spaces, then a tab and the reason; "#" starts a comment line.
Lists readLists(const std::string& path, Report& report);

}  // namespace vm
