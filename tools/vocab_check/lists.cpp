// Reading the hand-kept lists, section by section.
#include "tools/vocab_check/lists.h"

#include "charset/terminal_text.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

namespace {

// The length of the UTF-8 character at the start of the bytes when it is well formed and no
// control character (U+00A0 and above), otherwise 0.
std::size_t printableCharacterLength(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    // The range of the byte after the lead narrows where a wider one would let through an
    // overlong form, a surrogate, a code past U+10FFFF or a C1 control (U+0080 to U+009F).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xC2) {
        length = 2;
        low = 0xA0;
    } else if (lead >= 0xC3 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0 || bytes.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string shownReason(std::string_view bytes) {
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[i]) < 0x80
                                       ? 0
                                       : printableCharacterLength(bytes.substr(i));
        if (length > 0) {
            shown += bytes.substr(i, length);
            i += length;
        } else {
            shown += safeText(bytes.substr(i, 1));
            ++i;
        }
    }
    return shown;
}

const std::map<std::string, std::size_t>& listSections() {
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
        return lists;
    }
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("= ", 0) == 0) {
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
        std::istringstream fields(line.substr(0, tab));
        for (std::string w; fields >> w;) entry.words.push_back(w);
        if (tab != std::string::npos)
            entry.reason =
                shownReason(line.substr(line.find_first_not_of('\t', tab) == std::string::npos
                                            ? line.size()
                                            : line.find_first_not_of('\t', tab)));
        if (entry.words.size() != kind->second) {
            report.checkFailed(
                lists.label, number, "elenchi",
                "una voce di \"" + section + "\" nomina " +
                    counted(static_cast<long long>(kind->second), "parola", "parole") +
                    ", seguite da una tabulazione e dal motivo");
            continue;
        }
        if ((section == "rhyme key" || section == "spelling") && entry.reason.empty()) {
            report.checkFailed(lists.label, number, "elenchi",
                               "la voce di \"" + section + "\" per " + shown(entry.words[0]) +
                                   " non ha il motivo dopo una tabulazione");
        }
        lists.sections[section].push_back(entry);
    }
    return lists;
}

}  // namespace vm
