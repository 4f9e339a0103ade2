// The text functions on byte strings: left, right and middle parts, and upper case.
#include "runtime/text.h"

#include "runtime/fatal.h"

namespace vm {

namespace {

// Cuts, pads and upper-cases byte strings. Each length given to these functions first passes
// through count, which ends the program on a negative number and drops any fraction, so 2.9 counts
// as 2.
std::size_t count(double n) {
    if (n < 0) fatalStop("Illegal function call", FatalPlace::negativeCount);
    return static_cast<std::size_t>(n);
}

}  // namespace

std::string spaces(double n) { return std::string(count(n), ' '); }

std::string leftPart(std::string_view text, double n) {
    return std::string(text.substr(0, count(n)));
}

std::string rightPart(std::string_view text, double n) {
    std::size_t keep = count(n);
    // A length at or past the size returns the whole text; the unsigned subtraction would wrap
    // there.
    return keep >= text.size() ? std::string(text) : std::string(text.substr(text.size() - keep));
}

std::string midPart(std::string_view text, double position, double n) {
    if (position < 1) fatalStop("Illegal function call", FatalPlace::positionBeforeText);
    std::size_t length = count(n);
    std::size_t start = static_cast<std::size_t>(position) - 1;
    // Must come before substr, which throws when the start lies past the end.
    if (start >= text.size()) return {};
    return std::string(text.substr(start, length));
}

std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace vm
