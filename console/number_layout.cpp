// The layout of a number in a formatted field such as "####.#".
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// A natural number in base 10^9, its lowest limb first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    // Multiplies by factor^count, factor 2 or 5, in steps that keep each product in 64 bits.
    void multiply(std::uint32_t factor, int count) {
        const int perStep = factor == 2 ? 29 : 13;  // 2^29 and 5^13 times a limb fit in 64 bits
        while (count > 0) {
            const int step = count < perStep ? count : perStep;
            std::uint64_t multiplier = 1;
            for (int i = 0; i < step; ++i) multiplier *= factor;
            std::uint64_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint64_t product = limb * multiplier + carry;
                limb = static_cast<std::uint32_t>(product % kBase);
                carry = product / kBase;
            }
            while (carry != 0) {
                limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
                carry /= kBase;
            }
            count -= step;
        }
    }

    std::string digits() const {
        std::string text = std::to_string(limbs_.back());
        for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
            const std::string limb = std::to_string(*it);
            text += std::string(9 - limb.size(), '0') + limb;
        }
        return text;
    }

private:
    static constexpr std::uint64_t kBase = 1'000'000'000;
    std::vector<std::uint32_t> limbs_;
};

}  // namespace

DecimalDigits roundedDigits(double magnitude, int significant) {
    // magnitude = mantissa * 2^binaryExponent exactly, with a mantissa below 2^53.
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    binaryExponent -= 53;
    // Its exact decimal expansion: mantissa * 2^e, or mantissa * 5^-e / 10^-e.
    BigDecimal exact(mantissa);
    int pointShift = 0;
    if (binaryExponent >= 0) {
        exact.multiply(2, binaryExponent);
    } else {
        exact.multiply(5, -binaryExponent);
        pointShift = -binaryExponent;
    }
    std::string all = exact.digits();
    DecimalDigits result;
    result.exponent = static_cast<int>(all.size()) - 1 - pointShift;
    const auto kept = static_cast<std::size_t>(significant);
    if (all.size() <= kept) {
        result.digits = all + std::string(kept - all.size(), '0');
        return result;
    }
    const char next = all[kept];
    const bool restNonZero = all.find_first_not_of('0', kept + 1) != std::string::npos;
    const bool lastOdd = (all[kept - 1] - '0') % 2 == 1;
    result.digits = all.substr(0, kept);
    if (next > '5' || (next == '5' && (restNonZero || lastOdd))) {
        if (incrementDigits(result.digits)) {
            result.digits = "1" + std::string(kept - 1, '0');
            ++result.exponent;
        }
    }
    return result;
}

std::string layoutNumber(double value, int width, int decimals, bool hasPoint) {
    const bool negative = std::signbit(value) && value != 0.0;
    const std::string sign = negative ? "-" : "";
    if (!std::isfinite(value)) return "%" + sign + (std::isnan(value) ? "NAN" : "INF");

    // Step 1: 16 significant digits, trailing zeros dropped; intDigits is where the point falls.
    std::string integer;   // digits before the point, without leading zeros
    std::string fraction;  // digits after the point
    if (value != 0.0) {
        const DecimalDigits rounded = roundedDigits(std::fabs(value), kSignificantDigits);
        const int exponent = rounded.exponent;
        std::string digits = rounded.digits;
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

    // As "%.6E" writes it: seven digits, the exponent signed and of two digits at least.
    const DecimalDigits rounded = roundedDigits(std::fabs(value), 7);
    const std::string exponent = std::to_string(std::abs(rounded.exponent));
    return "%" + sign + rounded.digits.substr(0, 1) + "." + rounded.digits.substr(1) + "E" +
           (rounded.exponent < 0 ? "-" : "+") + (exponent.size() < 2 ? "0" : "") + exponent;
}

}  // namespace vm
