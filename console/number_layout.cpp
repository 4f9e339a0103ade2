// The layout of a number in a formatted field such as "####.#".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace vm {

namespace {

constexpr int kSignificantDigits = 16;  // a value is first expressed with this many digits
constexpr int kMostOverflowDigits = 4;  // beyond this excess the overflow uses the E form

// Adds one unit in the last place of a string of decimal digits; returns the carry out.
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

}  // namespace

std::string layoutNumber(double value, int width, int decimals, bool hasPoint) {
    const bool negative = std::signbit(value) && value != 0.0;
    const std::string sign = negative ? "-" : "";
    if (!std::isfinite(value)) return "%" + sign + (std::isnan(value) ? "NAN" : "INF");

    // Step 1: 16 significant digits, trailing zeros dropped; intDigits is where the point falls.
    std::string integer;   // digits before the point, without leading zeros
    std::string fraction;  // digits after the point
    if (value != 0.0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(value));
        std::string text = buffer;
        std::size_t e = text.find('e');
        int exponent = std::atoi(text.c_str() + e + 1);
        std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
        digits.erase(digits.find_last_not_of('0') + 1);
        int intDigits = exponent + 1;
        if (intDigits <= 0) {
            fraction = std::string(static_cast<std::size_t>(-intDigits), '0') + digits;
        } else if (static_cast<std::size_t>(intDigits) >= digits.size()) {
            integer =
                digits + std::string(static_cast<std::size_t>(intDigits) - digits.size(), '0');
        } else {
            integer = digits.substr(0, static_cast<std::size_t>(intDigits));
            fraction = digits.substr(static_cast<std::size_t>(intDigits));
        }
    }

    // Step 2: d decimals, halves upwards in magnitude.
    const std::size_t d = static_cast<std::size_t>(decimals);
    if (fraction.size() > d) {
        bool roundUp = fraction[d] >= '5';
        fraction.resize(d);
        if (roundUp) {
            std::string all = integer + fraction;
            if (incrementDigits(all)) all.insert(all.begin(), '1');
            integer = all.substr(0, all.size() - d);
            fraction = all.substr(all.size() - d);
        }
    }
    fraction.resize(d, '0');
    integer.erase(0, integer.find_first_not_of('0'));

    // Steps 3 to 5.
    const int n = static_cast<int>(integer.size());
    const int s = negative ? 1 : 0;
    const std::string decimalsShown = hasPoint ? "." + fraction : "";
    if (n + s <= width) {
        int leading = width - n - s;
        std::string zero;
        if (n == 0 && width - s >= 1) {
            --leading;
            zero = "0";
        }
        return std::string(static_cast<std::size_t>(leading), ' ') + sign + zero + integer +
               decimalsShown;
    }
    if (n + s - width <= kMostOverflowDigits) return "%" + sign + integer + decimalsShown;

    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.6E", std::fabs(value));
    return "%" + sign + scientific;
}

}  // namespace vm
