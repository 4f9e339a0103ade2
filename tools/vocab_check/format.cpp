// The check of the files' raw format, item by item.
#include "tools/vocab_check/format.h"
#include "tools/vocab_check/targets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "vocabulary/text_file.h"
#include "vocabulary/vocabulary.h"

namespace vm {

bool checkRawBytes(VocabFile& file, const std::string& bytes, Report& report) {
    if (bytes.empty()) {
        report.fail(file.label, 0, "format", "the file is empty");
        return true;
    }
    std::string line;
    int lineNumber = 1;
    // A wrong line end is told once for each kind, at its first line, with the count of the
    // others: a file written with line feeds alone has them on every line.
    struct WrongEnds {
        const char* what;
        int first = 0;
        int count = 0;
    };
    WrongEnds lone[] = {{"carriage return without line feed"},
                        {"line feed without carriage return"}};
    auto endLine = [&](WrongEnds* wrong) {
        if (wrong != nullptr && wrong->count++ == 0) wrong->first = lineNumber;
        file.lines.push_back(line);
        line.clear();
        ++lineNumber;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            const bool pair = i + 1 < bytes.size() && bytes[i + 1] == '\n';
            if (pair) ++i;
            endLine(pair ? nullptr : &lone[0]);
        } else if (c == '\n') {
            endLine(&lone[1]);
        } else {
            if (c < 32 || c > 126) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", c);
                report.fail(file.label, lineNumber, "characters",
                            std::string("byte ") + hex + " is not printable ASCII");
            }
            line += static_cast<char>(c);
        }
    }
    const int ends = lineNumber - 1;
    // With line feeds alone the program's reader runs all the lines together into one item, and
    // every check of the items would only repeat that.
    const bool readable = ends == 0 || lone[1].count < ends;
    for (const WrongEnds& wrong : lone) {
        if (wrong.count == 0) continue;
        std::string text = wrong.what;
        if (!readable) {
            text += " on every line (" + std::to_string(ends) +
                    "): the program would read the whole file as one item, so its items are not "
                    "checked";
        } else if (wrong.count > 1) {
            text += ", and so do " + std::to_string(wrong.count - 1) + " more line(s) of " +
                    std::to_string(ends);
        }
        report.fail(file.label, wrong.first, "line end",
                    text + "; every line must end with a carriage return and a line feed");
    }
    if (!line.empty()) {
        report.fail(file.label, lineNumber, "line end",
                    "the last line has no carriage return and line feed");
        file.lines.push_back(line);
    }

    for (std::size_t n = 0; n < file.lines.size(); ++n) {
        const std::string& text = file.lines[n];
        int number = static_cast<int>(n) + 1;
        bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        if (text.empty()) {
            report.fail(file.label, number, "format", "empty line");
            continue;
        }
        if (text.front() == ' ' || text.back() == ' ') {
            report.fail(file.label, number, "format", "spaces around the entry");
        }
        std::size_t quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
        if (quotes != 0 && !(quoted && quotes == 2)) {
            report.fail(file.label, number, "format",
                        "a double quote may only enclose the whole line");
        }
        if (text.find(',') != std::string::npos && !quoted) {
            report.fail(file.label, number, "commas",
                        "comma outside double quotes splits the line into two items");
        }
        if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            report.fail(file.label, number, "capitals", "lower-case letter in " + shown(text));
        }
    }
    return readable;
}

void readWithItemReader(VocabFile& file, const std::string& path, Report& report) {
    TextFile text;
    try {
        text = openForReading(path);
    } catch (const FatalStop& stop) {
        report.fail(file.label, 0, "open", stop.message);
        return;
    }
    for (;;) {
        try {
            file.items.push_back(readItem(text));
        } catch (const FatalStop& stop) {
            if (stop.message != "Input past end of file")
                report.fail(file.label, 0, "read", stop.message);
            break;
        }
    }
    closeFile(text);
}

std::string unquoted(const std::string& line) {
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        return line.substr(1, line.size() - 2);
    return line;
}

void checkOneItemPerLine(const VocabFile& file, Report& report) {
    std::size_t n = std::min(file.items.size(), file.lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (file.items[i] != unquoted(file.lines[i])) {
            report.fail(file.label, static_cast<int>(i) + 1, "one item per line",
                        "the item reader reads " + shown(file.items[i]) + " here");
            return;
        }
    }
    if (file.items.size() != file.lines.size()) {
        report.fail(file.label, static_cast<int>(n) + 1, "one item per line",
                    "the item reader finds " + std::to_string(file.items.size()) + " items in " +
                        std::to_string(file.lines.size()) + " lines");
    }
}

std::vector<Entry> entriesBeforeTerminator(const VocabFile& file, int minimum, int maximum,
                                           const std::string& what, Report& report) {
    std::vector<Entry> entries;
    auto end = std::find_if(file.items.begin(), file.items.end(), isTerminator);
    if (end == file.items.end()) {
        report.fail(file.label, static_cast<int>(file.items.size()), "terminator",
                    "no line holding the terminator \"*\"; the program would stop with \"Input "
                    "past end of file\"");
    } else if (std::next(end) != file.items.end()) {
        report.fail(file.label, static_cast<int>(end - file.items.begin()) + 2, "terminator",
                    "lines after the terminator are never read");
    }
    for (auto it = file.items.begin(); it != end; ++it) {
        entries.push_back({*it, static_cast<int>(it - file.items.begin()) + 1});
    }
    int count = static_cast<int>(entries.size());
    if (count < minimum || count > maximum) {
        report.fail(file.label, 0, "count",
                    std::to_string(count) + " " + what + ", " + std::to_string(minimum) + " to " +
                        std::to_string(maximum) + " needed");
    }
    return entries;
}

std::vector<Entry> firstFileWords(const VocabFile& file, Report& report) {
    std::vector<Entry> entries;
    int count = static_cast<int>(file.items.size());
    if (count < kFirstFileWords) {
        report.fail(file.label, 0, "count",
                    std::to_string(count) + " words; exactly " + std::to_string(kFirstFileWords) +
                        " are read, so the program would stop with \"Input past end of file\"");
    } else if (count > kFirstFileWords) {
        report.fail(
            file.label, kFirstFileWords + 1, "count",
            "lines after the " + std::to_string(kFirstFileWords) + "th word are never read");
    }
    for (int i = 0; i < std::min(count, kFirstFileWords); ++i) {
        if (isTerminator(file.items[i])) {
            report.fail(file.label, i + 1, "terminator",
                        "this file has no terminator: \"*\" would be read as a word");
        }
        entries.push_back({file.items[i], i + 1});
    }
    return entries;
}

std::array<VocabFile, 3> readFiles(const std::string& folder, Report& report) {
    std::array<VocabFile, 3> files;
    const std::array<const char*, 3> names = {"Frasi", "Parole", "Parole2"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        VocabFile& file = files[i];
        file.name = names[i];
        file.label = folder + "/" + file.name;
        std::ifstream in(file.label, std::ios::binary);
        if (!in) {
            report.fail(file.label, 0, "missing", "the file cannot be opened");
            continue;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        file.present = checkRawBytes(file, bytes, report);
        if (!file.present) continue;
        readWithItemReader(file, file.label, report);
        checkOneItemPerLine(file, report);
    }
    return files;
}

}  // namespace vm
