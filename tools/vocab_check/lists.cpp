// Reading the hand-kept lists, section by section.
#include "tools/vocab_check/lists.h"

#include "charset/terminal_text.h"
#include "tools/vocab_check/format.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

namespace {

// The length of the UTF-8 character that begins at i when it is well formed and no control
// character (U+00A0 and above), otherwise 0. Beyond a whole sequence, the byte after the lead
// must not make it an overlong form, a surrogate, a code past U+10FFFF or a C1 control (U+0080
// to U+009F).
std::size_t printableCharacterAt(std::string_view bytes, std::size_t i) {
    // Plain ASCII also gives 0 here, so the caller passes it to safeText byte by byte.
    const std::size_t length = utf8SequenceAt(bytes, i);
    if (length == 0) return 0;
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // A nonzero length is at least 2, so the byte at i + 1 exists.
    const auto next = static_cast<unsigned char>(bytes[i + 1]);
    // For example C2 9B, a C1 control, is refused, while C3 88 (È) matches none of these cases and
    // keeps its length of 2.
    const bool outside = (lead == 0xC2 && next < 0xA0) || (lead == 0xE0 && next < 0xA0) ||
                         (lead == 0xED && next > 0x9F) || (lead == 0xF0 && next < 0x90) ||
                         (lead == 0xF4 && next > 0x8F);
    return outside ? 0 : length;
}

}  // namespace

std::string shownReason(std::string_view bytes) {
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = printableCharacterAt(bytes, i);
        if (length > 0) {
            shown += bytes.substr(i, length);
            i += length;
        } else {
            // Only one byte is consumed, so a refused sequence is shown byte by byte and the loop
            // always advances.
            shown += safeText(bytes.substr(i, 1));
            ++i;
        }
    }
    return shown;
}

const std::map<std::string, std::size_t>& listSections() {
    // Built once and never changed, so readLists can hold an iterator into it. The names must
    // match the text after "= " exactly, capitals and spaces included.
    static const std::map<std::string, std::size_t> sections = {
        {"not a noun", 1},
        {"masculine in A", 1},
        {"feminine not in A", 1},
        {"noun in ARE ERE IRE", 1},
        {"taste", 1},
        {"synonyms", 2},
        {"misspelt", 2},
        {"plural phrase ending", 1},
        {"rhyme key", 2},
        {"syllables", 2},
        {"rare", 1},
        {"technical", 1},
        {"regional", 1},
        {"abstract", 1},
        {"grim phrase ending", 1},
        {"generic phrase ending", 1},
        {"simile ending", 1},
        {"month or feast", 1},
        {"spelling", 1},
    };
    return sections;
}

Lists readLists(const std::string& path, Report& report) {
    Lists lists;
    lists.path = path;
    lists.label = safeText(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.checkFailed(lists.label, 0, "elenchi",
                           "gli elenchi di parole tenuti a mano non si possono leggere");
        // The sections are still empty here, so Lists::find returns null for every word.
        return lists;
    }
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // The file is opened in binary, so a CR stays on the line. It must go before the empty
        // test, or a blank CR LF line would count as an entry.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("= ", 0) == 0) {
            // An unknown name is kept too, so the entries below it are refused one by one instead
            // of falling into the section before.
            section = line.substr(2);
            if (listSections().count(section) == 0) {
                report.checkFailed(lists.label, number, "elenchi",
                                   "sezione sconosciuta " + shown(section));
            }
            continue;
        }
        auto kind = listSections().find(section);
        if (kind == listSections().end()) {
            report.checkFailed(lists.label, number, "elenchi",
                               "una voce prima della prima sezione conosciuta");
            continue;
        }
        ListEntry entry;
        entry.line = number;
        std::size_t tab = line.find('\t');
        // Without a tab, substr takes the whole line as words and the reason stays empty.
        std::istringstream fields(line.substr(0, tab));
        for (std::string w; fields >> w;) entry.words.push_back(w);
        // Several tabs in a row count as one separator: "A B\t\tmotivo" gives two words and the
        // reason "motivo".
        if (const std::size_t reason = line.find_first_not_of('\t', tab);
            tab != std::string::npos && reason != std::string::npos) {
            entry.reason = shownReason(std::string_view(line).substr(reason));
        }
        // Every section asks for 1 or 2 words, so an entry that passes has a first word, which the
        // message below and Lists::find read without checking.
        if (entry.words.size() != kind->second) {
            report.checkFailed(
                lists.label, number, "elenchi",
                "una voce di \"" + section + "\" nomina " +
                    counted(static_cast<long long>(kind->second), "parola", "parole") +
                    ", seguite da una tabulazione e dal motivo");
            continue;
        }
        // A missing reason is reported, but the entry is still kept and takes effect.
        if ((section == "rhyme key" || section == "spelling") && entry.reason.empty()) {
            report.checkFailed(lists.label, number, "elenchi",
                               "la voce di \"" + section + "\" per " + shown(entry.words[0]) +
                                   " non ha il motivo dopo una tabulazione");
        }
        // File order matters: Lists::find returns the first match, so an earlier "*ZIONE" hides a
        // later entry for a single word with that ending. Duplicates are kept.
        lists.sections[section].push_back(entry);
    }
    return lists;
}

}  // namespace vm
