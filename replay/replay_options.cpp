// The replay runner's options parsed into a script, key texts with their escapes decoded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "charset/terminal_text.h"
#include "device_interface/devices.h"
#include "replay/replay_options.h"

namespace vm {

namespace {

// A decimal number of at least `least`, the whole text.
std::optional<long> parseNumber(const std::string& text, long least) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < least) return std::nullopt;
    return value;
}

// HH:MM:SS.cc -> hundredths since midnight. Read digit by digit: the scanf family would take a
// sign or a space, and in the browser edition it would bring the whole of the C library's number
// reading along for these eight digits.
std::optional<std::int32_t> parseClock(const std::string& text) {
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.')
        return std::nullopt;
    unsigned fields[4];
    for (std::size_t field = 0; field < 4; ++field) {
        const char tens = text[field * 3];
        const char units = text[field * 3 + 1];
        if (tens < '0' || tens > '9' || units < '0' || units > '9') return std::nullopt;
        fields[field] = static_cast<unsigned>((tens - '0') * 10 + (units - '0'));
    }
    const auto [h, m, s, c] = fields;
    if (h > 23 || m > 59 || s > 59 || c > 99) return std::nullopt;
    return clockReading(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                        static_cast<int>(c));
}

// A printer file must be a regular file, or not be there yet (the first byte printed creates it).
// Anything else, and a file that cannot be opened for writing at once, is refused before the run
// starts: a FIFO without a reader or a device would otherwise hold the run for ever. Returns
// why the file cannot be used, "" when it can.
std::string printerFileRefusal(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return "";
        return "--printer cannot use " + safeText(path) + ": " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) return "--printer wants a regular file, not " + safeText(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "--printer cannot open " + safeText(path) + ": " + std::strerror(errno);
    ::close(fd);
    return "";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> decodeKeyText(const std::string& written) {
    std::string key;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\') {
            key += written[i];
            continue;
        }
        if (++i == written.size()) return std::nullopt;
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
                if (i + 2 >= written.size()) return std::nullopt;
                int high = hexDigit(written[i + 1]);
                int low = hexDigit(written[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                key += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    // Two characters only for a key without one, whose first is code 0.
    if (key.size() == 1 || (key.size() == 2 && key[0] == '\0')) return key;
    return std::nullopt;
}

namespace {

// What one option did to the script: taken, refused with the reason, or not one of the options
// that its parser knows.
struct OptionRead {
    enum Outcome { taken, refused, unknown } outcome;
    std::string refusal = {};
};

// One option of every scripted run, with its value.
OptionRead readScriptOption(const std::string& option, const std::string& value,
                            ReplayScript& script) {
    if (option == "--clock") {
        const auto clock = parseClock(value);
        if (!clock) return {OptionRead::refused, "--clock wants HH:MM:SS.cc, not " + value};
        script.clockStart = *clock;
    } else if (option == "--tick") {
        const auto tick = parseNumber(value, 0);
        if (!tick || *tick >= kHundredthsPerDay)
            return {OptionRead::refused, "--tick wants a number of hundredths, not " + value};
        script.tick = static_cast<std::int32_t>(*tick);
    } else if (option == "--key") {
        const std::size_t colon = value.find(':');
        std::optional<long> poll;
        std::optional<std::string> key;
        if (colon != std::string::npos) {
            poll = parseNumber(value.substr(0, colon), 1);
            key = decodeKeyText(value.substr(colon + 1));
        }
        if (!poll || !key)
            return {OptionRead::refused, "--key wants N:TEXT with one key press, not " + value};
        script.keys.emplace(*poll, *key);
    } else if (option == "--max-polls") {
        const auto polls = parseNumber(value, 0);
        if (!polls) return {OptionRead::refused, "--max-polls wants a number, not " + value};
        script.maxPolls = *polls;
    } else {
        return {OptionRead::unknown};
    }
    return {OptionRead::taken};
}

// Every option with its value, by the script's options and then by `other`.
template <typename Other>
ParsedOptions parseOptions(const std::vector<std::string>& args, Other other) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) {
            parsed.refusal = "missing value after " + safeText(option);
            return parsed;
        }
        const std::string& value = args[++i];
        OptionRead read = readScriptOption(option, value, parsed.script);
        if (read.outcome == OptionRead::unknown) read = other(option, value, parsed.script);
        if (read.outcome == OptionRead::unknown)
            read.refusal = "unknown option " + safeText(option);
        if (read.outcome != OptionRead::taken) {
            parsed.refusal = std::move(read.refusal);
            return parsed;
        }
    }
    return parsed;
}

}  // namespace

ParsedOptions parseScriptOptions(const std::vector<std::string>& args) {
    return parseOptions(args, [](const std::string&, const std::string&, ReplayScript&) {
        return OptionRead{OptionRead::unknown};
    });
}

ParsedOptions parseReplayOptions(const std::vector<std::string>& args) {
    return parseOptions(
        args, [](const std::string& option, const std::string& value, ReplayScript& into) {
            if (option != "--printer") return OptionRead{OptionRead::unknown};
            if (value.empty())
                return OptionRead{OptionRead::refused, "--printer wants a file name"};
            std::string refusal = printerFileRefusal(value);
            if (!refusal.empty()) return OptionRead{OptionRead::refused, std::move(refusal)};
            into.printerFile = value;
            return OptionRead{OptionRead::taken};
        });
}

}  // namespace vm
