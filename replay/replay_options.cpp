// The replay runner's options parsed into a script, key texts with their escapes decoded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "charset/terminal_text.h"
#include "device_interface/devices.h"
#include "replay/replay_options.h"

namespace vm {

namespace {

bool parseNumber(const std::string& text, long& value, long least) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && value >= least;
}

// HH:MM:SS.cc -> hundredths since midnight. Read digit by digit: the scanf family would take a
// sign or a space, and in the browser edition it would bring the whole of the C library's number
// reading along for these eight digits.
bool parseClock(const std::string& text, std::int32_t& hundredths) {
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
    unsigned fields[4];
    for (std::size_t field = 0; field < 4; ++field) {
        const char tens = text[field * 3];
        const char units = text[field * 3 + 1];
        if (tens < '0' || tens > '9' || units < '0' || units > '9') return false;
        fields[field] = static_cast<unsigned>((tens - '0') * 10 + (units - '0'));
    }
    const auto [h, m, s, c] = fields;
    if (h > 23 || m > 59 || s > 59 || c > 99) return false;
    hundredths = static_cast<std::int32_t>(((h * 60 + m) * 60 + s) * 100 + c);
    return true;
}

// A printer file must be a regular file, or not be there yet (the first byte printed creates it).
// Anything else, and a file that cannot be opened for writing at once, is refused before the run
// starts: a FIFO without a reader or a device would otherwise hold the run for ever.
bool printerFileUsable(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        error = "--printer cannot use " + safeText(path) + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "--printer wants a regular file, not " + safeText(path);
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "--printer cannot open " + safeText(path) + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool decodeKeyText(const std::string& written, std::string& key) {
    key.clear();
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\') {
            key += written[i];
            continue;
        }
        if (++i == written.size()) return false;
        switch (written[i]) {
            case 'r':
                key += '\r';
                break;
            case 'e':
                key += '\x1b';
                break;
            case 'b':
                key += '\b';
                break;
            case 't':
                key += '\t';
                break;
            case '0':
                key += '\0';
                break;
            case '\\':
                key += '\\';
                break;
            case 'x': {
                if (i + 2 >= written.size()) return false;
                int high = hexDigit(written[i + 1]);
                int low = hexDigit(written[i + 2]);
                if (high < 0 || low < 0) return false;
                key += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    // Two characters only for a key without one, whose first is code 0.
    return key.size() == 1 || (key.size() == 2 && key[0] == '\0');
}

namespace {

enum class Parsed { taken, refused, unknown };

// One option of every scripted run, with its value.
Parsed parseScriptOption(const std::string& option, const std::string& value, ReplayScript& script,
                         std::string& error) {
    long number = 0;
    if (option == "--clock") {
        if (!parseClock(value, script.clockStart)) {
            error = "--clock wants HH:MM:SS.cc, not " + value;
            return Parsed::refused;
        }
    } else if (option == "--tick") {
        if (!parseNumber(value, number, 0) || number >= kHundredthsPerDay) {
            error = "--tick wants a number of hundredths, not " + value;
            return Parsed::refused;
        }
        script.tick = static_cast<std::int32_t>(number);
    } else if (option == "--key") {
        std::size_t colon = value.find(':');
        std::string key;
        if (colon == std::string::npos || !parseNumber(value.substr(0, colon), number, 1) ||
            !decodeKeyText(value.substr(colon + 1), key)) {
            error = "--key wants N:TEXT with one key press, not " + value;
            return Parsed::refused;
        }
        script.keys.emplace(number, key);
    } else if (option == "--max-polls") {
        if (!parseNumber(value, number, 0)) {
            error = "--max-polls wants a number, not " + value;
            return Parsed::refused;
        }
        script.maxPolls = number;
    } else {
        return Parsed::unknown;
    }
    return Parsed::taken;
}

// Every option with its value, by the script's options and then by `other`.
template <typename Other>
bool parseOptions(const std::vector<std::string>& args, ReplayScript& script, std::string& error,
                  Other other) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) {
            error = "missing value after " + safeText(option);
            return false;
        }
        const std::string& value = args[++i];
        Parsed parsed = parseScriptOption(option, value, script, error);
        if (parsed == Parsed::unknown) parsed = other(option, value, script, error);
        if (parsed == Parsed::refused) return false;
        if (parsed == Parsed::unknown) {
            error = "unknown option " + safeText(option);
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseScriptOptions(const std::vector<std::string>& args, ReplayScript& script,
                        std::string& error) {
    return parseOptions(args, script, error,
                        [](const std::string&, const std::string&, ReplayScript&, std::string&) {
                            return Parsed::unknown;
                        });
}

bool parseReplayOptions(const std::vector<std::string>& args, ReplayScript& script,
                        std::string& error) {
    return parseOptions(args, script, error,
                        [](const std::string& option, const std::string& value, ReplayScript& into,
                           std::string& refusal) {
                            if (option != "--printer") return Parsed::unknown;
                            if (value.empty()) {
                                refusal = "--printer wants a file name";
                                return Parsed::refused;
                            }
                            if (!printerFileUsable(value, refusal)) return Parsed::refused;
                            into.printerFile = value;
                            return Parsed::taken;
                        });
}

}  // namespace vm
