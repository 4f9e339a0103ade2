// The console's writing rule, scrolling, formatted numbers, keys, clock and random source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "console/console.h"
#include "runtime/fatal.h"
#include "runtime/text.h"
#include "test_devices.h"

namespace vm {
namespace {

using test::fatalMessageOf;

using test::ConsoleFixture;
using test::padded;

// Drives the console through its public functions and reads back the cursor, the character grid
// and whole rows, so no real terminal is needed. The writing and scrolling tests fix where text
// lands; the number tests go from the rounded digits through the laid-out field to the printed
// template, each stage resting on the one before. Clock and key tests replace the devices with
// scripted ones. Where a call should stop the program, fatalMessageOf turns the stop into its
// message, or into "(no fatal stop)" when there was none. Rows and columns count from 1, but grid
// indexes from 0.
TEST(WritingRule, FullRowLeavesCursorOnNextRowWithoutEmptyRow) {
    ConsoleFixture f;
    setCursor(f.console, 8, 1);
    // Eighty characters fill row 8 exactly. The line end uses up the wait at the edge instead of
    // adding a row, so the cursor is on row 9 and not on row 10.
    printLine(f.console, std::string(80, 'a'));
    EXPECT_EQ(f.console.row, 9);
    EXPECT_EQ(f.console.column, 1);
    printLine(f.console, std::string(80, 'b'));
    EXPECT_EQ(f.row(8), std::string(80, 'a'));
    EXPECT_EQ(f.row(9), std::string(80, 'b'));
    EXPECT_EQ(f.console.row, 10);
}

TEST(WritingRule, TextThatDoesNotFitStartsOnTheNextRow) {
    ConsoleFixture f;
    setCursor(f.console, 1, 29);
    printText(f.console, std::string(45, 'x'));
    EXPECT_EQ(f.console.column, 74);
    // From column 74 only 7 columns are left, so the 15 spaces move to row 2 as a whole, and the
    // line end then takes the cursor to row 3.
    printLine(f.console, std::string(15, ' '));
    EXPECT_EQ(f.row(1), padded(std::string(28, ' ') + std::string(45, 'x')));
    EXPECT_EQ(f.console.row, 3);
    EXPECT_EQ(f.console.column, 1);
}

TEST(WritingRule, ExactFitLeavesPendingWrapThatTheNextRowEndResolves) {
    ConsoleFixture f;
    setCursor(f.console, 5, 29);
    // Columns 29 to 80 are exactly 52, so the last character lands on the edge. The cursor stays
    // on row 5 in the pending state until something more is written.
    printText(f.console, std::string(52, 'y'));
    EXPECT_EQ(f.console.row, 5);
    EXPECT_EQ(f.console.column, kPendingWrap);
    printLine(f.console, "");
    EXPECT_EQ(f.console.row, 6);
    EXPECT_EQ(f.console.column, 1);
}

TEST(WritingRule, LongTextWrapsAtColumn80) {
    ConsoleFixture f;
    // Text longer than a row cannot be moved whole to a row where it fits, so it is split: 80
    // characters on row 1 and the last one on row 2.
    printText(f.console, std::string(80, 'a') + "b");
    EXPECT_EQ(f.row(1), std::string(80, 'a'));
    EXPECT_EQ(f.row(2), padded("b"));
    EXPECT_EQ(f.console.row, 2);
    EXPECT_EQ(f.console.column, 2);
}

TEST(WritingRule, TabFillsToTheNextMultipleOfEightPlusOne) {
    ConsoleFixture f;
    // The tab is met at column 3 and writes six spaces, up to column 8, so c lands in column 9.
    printText(f.console, "ab\tc");
    EXPECT_EQ(f.row(1), padded("ab      c"));
    // From column 79 the next stop would be column 81, so the tab fills 79 and 80 and leaves the
    // wrap pending.
    setCursor(f.console, 3, 79);
    printText(f.console, "\t");
    EXPECT_EQ(f.console.column, kPendingWrap);
    printText(f.console, "\t");  // met at the pending wrap: a new row, filled to column 9
    EXPECT_EQ(f.console.row, 4);
    EXPECT_EQ(f.console.column, 9);
}

TEST(WritingRule, CharactersKeepTheColourTheyWereWrittenWith) {
    ConsoleFixture f;
    setColour(f.console, 4);
    printText(f.console, "r");
    setColour(f.console, 10);
    printText(f.console, "g");
    // The colour belongs to the cell: changing to 10 must not repaint the r already written in 4.
    EXPECT_EQ(f.console.grid[0][0], (Cell{'r', 4}));
    EXPECT_EQ(f.console.grid[0][1], (Cell{'g', 10}));
}

TEST(Scrolling, EndingRow24ScrollsTheWindowAndLeavesRow25) {
    ConsoleFixture f;
    for (int r = 1; r <= 25; ++r) {
        setCursor(f.console, r, 1);
        // Each row gets its own letter, A on row 1 to Y on row 25, so that a scroll shows which
        // rows moved. One character never reaches the edge, so filling row 25 does not scroll.
        printText(f.console, std::string(1, static_cast<char>('A' + r - 1)));
    }
    setCursor(f.console, 24, 5);
    // Rows 1 to 24 move up by one: A is lost, X goes from row 24 to row 23, and row 24 becomes
    // blank. Row 25 keeps its Y, being outside the scrolled window.
    printLine(f.console, "");
    EXPECT_EQ(f.row(1), padded("B"));
    EXPECT_EQ(f.row(23), padded("X"));
    EXPECT_EQ(f.row(24), padded(""));
    EXPECT_EQ(f.row(25), padded("Y"));
    EXPECT_EQ(f.console.row, 24);
    EXPECT_EQ(f.console.column, 1);

    // Row 23 is the last row whose end only moves the cursor down.
    setCursor(f.console, 23, 1);
    printLine(f.console, "");
    EXPECT_EQ(f.console.row, 24);
    EXPECT_EQ(f.row(1), padded("B"));  // no second scroll
}

TEST(Scrolling, EndingRow25ScrollsTooAndPutsTheCursorOnRow24) {
    ConsoleFixture f;
    setCursor(f.console, 1, 1);
    printText(f.console, "top");
    setCursor(f.console, 25, 1);
    // The text stays on row 25, while the window above scrolls and loses "top". The cursor returns
    // to row 24, inside the window.
    printLine(f.console, "bottom");
    EXPECT_EQ(f.row(25), padded("bottom"));
    EXPECT_EQ(f.row(1), padded(""));
    EXPECT_EQ(f.console.row, 24);
}

TEST(ConsoleErrors, OutOfRangeArgumentsAreIllegalFunctionCalls) {
    ConsoleFixture f;
    // Row 25 never scrolls with the others but is still a valid cursor row, so the limit tested
    // below is 26.
    setCursor(f.console, 25, 1);  // accepted
    struct Case {
        const char* name;
        std::function<void(Console&)> call;
    };
    const Case cases[] = {
        {"row 26", [](Console& c) { setCursor(c, 26, 1); }},
        {"row 0", [](Console& c) { setCursor(c, 0, 5); }},
        {"column 81", [](Console& c) { setCursor(c, 3, 81); }},
        {"colour 16", [](Console& c) { setColour(c, 16); }},
        {"colour -1", [](Console& c) { setColour(c, -1); }},
        {"background 16", [](Console& c) { setColour(c, 1, 16); }},
        {"template without field", [](Console& c) { printFormatted(c, "sec.", {1}); }},
        {"field of 25", [](Console& c) { printFormatted(c, std::string(25, '#'), {1}); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fatalMessageOf([&] { c.call(f.console); }), "Illegal function call") << c.name;
    }
    // Twenty-four characters is the longest field allowed, one less than the failing case above.
    EXPECT_EQ(fatalMessageOf([&] { printFormatted(f.console, std::string(24, '#'), {1}); }),
              "(no fatal stop)");
}

TEST(NumberLayout, Examples) {
    struct Case {
        const char* name;
        double value;
        int width, decimals;
        const char* shown;
    };
    // The width counts the places before the point, the sign included: width 4 with one decimal
    // makes six characters, so 12.34 gives two spaces and 12.3. A number that needs more places is
    // written in full after a percent sign. 0.35 is stored slightly below its half; rounding to 16
    // digits first makes it exactly 0.35, and the half then goes up to 0.4. In the E form seven
    // digits are kept, so 99999995000 carries to 1.000000E+11.
    const Case cases[] = {
        {"two spaces and 12.3", 12.34, 4, 1, "  12.3"},
        {"small value shows 0.0", 0.04, 4, 1, "   0.0"},
        {"negative", -12.3, 4, 1, " -12.3"},
        {"rounds up to fill the field", 999.96, 4, 1, "1000.0"},
        {"ten thousand overflows", 12345.6, 4, 1, "%12345.6"},
        {"ten in a short field", 10, 2, 1, "10.0"},
        {"4.95 rounds half up", 4.95, 2, 1, " 5.0"},
        {"half", 0.5, 2, 1, " 0.5"},
        {"negative half", -0.5, 2, 1, "-0.5"},
        {"16 digits first: 0.35", 0.35, 2, 1, " 0.4"},
        {"9.96 fills the field", 9.96, 2, 1, "10.0"},
        {"99.96 overflows", 99.96, 2, 1, "%100.0"},
        {"big negative time", -86399.5, 4, 1, "%-86399.5"},
        {"one digit", 3, 1, 0, "3"},
        {"zero without decimals", 0, 1, 0, "0"},
        {"negative zero after rounding", -0.01, 2, 1, "-0.0"},
        {"far overflow in the E form", 123456789.0, 2, 1, "%1.234568E+08"},
        {"E form of a huge negative", -1e300, 4, 1, "%-1.000000E+300"},
        {"E form rounding up to the next power", 99999995000.0, 2, 0, "%1.000000E+11"},
    };
    for (const Case& c : cases) {
        // The last argument is true for the cases with decimals; without it 3 is laid out as a
        // bare digit, with no point.
        EXPECT_EQ(layoutNumber(c.value, c.width, c.decimals, c.decimals > 0), c.shown) << c.name;
    }
}

TEST(RoundedDigits, RoundsTheExactValueHalvesToEven) {
    struct Case {
        const char* name;
        double value;
        int significant;
        const char* digits;
        int exponent;
    };
    // The digits are read with a point after the first one, and the exponent is that of this first
    // digit: 0.125 to two digits is "12" with -1, meaning 1.2 times a tenth. When 9.96 carries to
    // 10 the string keeps its two digits and the exponent rises from 0 to 1.
    const Case cases[] = {
        {"an exact half rounds to the even digit below", 2.5, 1, "2", 0},
        {"an exact half rounds to the even digit above", 3.5, 1, "4", 0},
        {"0.125 is exact: to even", 0.125, 2, "12", -1},
        {"0.375 is exact: to even", 0.375, 2, "38", -1},
        {"0.35 lies just below its half", 0.35, 1, "3", -1},
        {"0.45 lies just above its half", 0.45, 1, "5", -1},
        {"a carry makes the next power", 9.96, 2, "10", 1},
        {"fewer digits than asked are padded", 1024, 6, "102400", 3},
        {"0.1 to 17 digits shows its binary error", 0.1, 17, "10000000000000001", -1},
        {"1e23 is not exactly a power of ten", 1e23, 17, "99999999999999992", 22},
        {"the largest double", 1.7976931348623157e308, 16, "1797693134862316", 308},
        {"the smallest subnormal", 4.9406564584124654e-324, 16, "4940656458412465", -324},
        {"the smallest normal", 2.2250738585072014e-308, 16, "2225073858507201", -308},
    };
    for (const Case& c : cases) {
        const DecimalDigits rounded = roundedDigits(c.value, c.significant);
        EXPECT_EQ(rounded.digits, c.digits) << c.name;
        EXPECT_EQ(rounded.exponent, c.exponent) << c.name;
    }
}

// The C library's "%.*e" is the reference: values spread over the whole range of doubles.
TEST(RoundedDigits, AgreesWithTheCLibraryOverTheRangeOfDoubles) {
    // A fixed start makes each run try the same values, so a failure can be repeated. It must not
    // be zero, because the shifts and exclusive-ors below would then give zero forever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value;
        // Clearing the top bit, the sign of a double, leaves only positive values to compare.
        const std::uint64_t bits = state & 0x7FFFFFFFFFFFFFFFu;
        std::memcpy(&value, &bits, sizeof value);
        // Arbitrary bits can also form an infinity, a value that is not a number, or zero, which
        // have no leading digit to compare.
        if (!std::isfinite(value) || value == 0) continue;
        for (int significant : {1, 7, 16, 17}) {
            char text[64];
            // The precision counts the digits after the point, so it is one less than the
            // significant digits wanted.
            std::snprintf(text, sizeof text, "%.*e", significant - 1, value);
            const std::string written = text;
            const std::size_t e = written.find('e');
            // Takes the point out: in "1.25e-03" the e is at index 4, so "1" is joined to the two
            // characters from index 2. With one significant digit there is no point, the e is at
            // index 1, and nothing is added.
            const std::string digits =
                written.substr(0, 1) + (e > 1 ? written.substr(2, e - 2) : std::string());
            const DecimalDigits rounded = roundedDigits(value, significant);
            ASSERT_EQ(rounded.digits, digits) << written;
            // atoi accepts the sign and leading zeros that follow the e, so "-03" is read as -3.
            ASSERT_EQ(rounded.exponent, std::atoi(written.c_str() + e + 1)) << written;
        }
    }
}

TEST(PrintFormatted, TemplatesOfTheSystem) {
    struct Case {
        const char* name;
        const char* templateText;
        std::vector<double> values;
        const char* written;
    };
    // Values run through the fields in order. When they run out, writing stops just before the
    // next field, so "a # b # c" with one value ends after "b ". When values remain, the template
    // starts again, as "x# y" does for its second value. A field that begins with the point has no
    // place for a whole digit: 0.2 is written .2, but 2 overflows to %2.0.
    const Case cases[] = {
        {"countdown 10", "##.# sec.", {10}, "10.0 sec."},
        {"countdown 4.95", "##.# sec.", {4.95}, " 5.0 sec."},
        {"countdown 0.04", "##.# sec.", {0.04}, " 0.0 sec."},
        {"progress", " # / #   Tempo: ####.# sec ", {3, 4, 12.34}, " 3 / 4   Tempo:   12.3 sec "},
        {"start form", " 0 / #   Tempo:    0.0 sec ", {4}, " 0 / 4   Tempo:    0.0 sec "},
        {"overflowing time",
         " # / #   Tempo: ####.# sec ",
         {2, 2, -86000.25},
         " 2 / 2   Tempo: %-86000.3 sec "},
        {"fields without values are not written", "a # b # c", {1}, "a 1 b "},
        {"values past the last field start again", "x# y", {1, 2}, "x1 yx2 y"},
        {"a point not followed by # is literal", "#. .#", {1, 0.2}, "1. .2"},
        {"a field of decimals only overflows on a whole number", ".#", {2}, "%2.0"},
    };
    for (const Case& c : cases) {
        ConsoleFixture f;
        setCursor(f.console, 2, 1);
        // A braced list has its length fixed when the program is compiled, so each number of
        // values needs its own call. A case must have one to three values: the last branch reads
        // three, and a fourth would be ignored.
        switch (c.values.size()) {
            case 1:
                printFormatted(f.console, c.templateText, {c.values[0]});
                break;
            case 2:
                printFormatted(f.console, c.templateText, {c.values[0], c.values[1]});
                break;
            default:
                printFormatted(f.console, c.templateText, {c.values[0], c.values[1], c.values[2]});
        }
        EXPECT_EQ(f.row(2), padded(c.written)) << c.name;
        // The print ends its row even when the values ran out in mid-template, so the cursor has
        // left row 2.
        EXPECT_EQ(f.console.row, 3) << c.name;
        EXPECT_EQ(f.console.column, 1) << c.name;
    }
}

TEST(PrintFormatted, IsNeverMovedAsAWholeButWrapsLikeText) {
    ConsoleFixture f;
    setCursor(f.console, 1, 75);
    // Plain text of nine characters would move to row 2 whole, as only six columns are left. A
    // formatted print fills columns 75 to 80 with "10.0 s" and goes on below.
    printFormatted(f.console, "##.# sec.", {10});
    EXPECT_EQ(f.row(1).substr(74), "10.0 s");
    EXPECT_EQ(f.row(2), padded("ec."));
}

TEST(TextFunctions, PartsAndErrors) {
    EXPECT_EQ(rightPart("abc", 5), "abc");
    EXPECT_EQ(rightPart("abc", 2), "bc");
    EXPECT_EQ(leftPart("abc", 0), "");
    EXPECT_EQ(leftPart("abc", 9), "abc");
    // A position just past the end gives an empty text, not a stop; only positions below 1 are
    // errors.
    EXPECT_EQ(midPart("abc", 4, 1), "");
    EXPECT_EQ(midPart("abc", 2, 5), "bc");
    EXPECT_EQ(spaces(0), "");
    EXPECT_EQ(spaces(3), "   ");
    // Bytes above 7F stay as they are: they lie outside a to z whether char is signed or not.
    EXPECT_EQ(upperCase("abz AZ 09 \x85\x8a-"), "ABZ AZ 09 \x85\x8a-");
    EXPECT_EQ(fatalMessageOf([] { midPart("abc", 0, 1); }), "Illegal function call");
    EXPECT_EQ(fatalMessageOf([] { midPart("abc", 1, -1); }), "Illegal function call");
    EXPECT_EQ(fatalMessageOf([] { leftPart("abc", -1); }), "Illegal function call");
    EXPECT_EQ(fatalMessageOf([] { rightPart("abc", -1); }), "Illegal function call");
    EXPECT_EQ(fatalMessageOf([] { spaces(-1); }), "Illegal function call");
}

TEST(RandomSource, StartsFrom327680AndFollowsTheGenerator) {
    ConsoleFixture f;
    // The ull suffix keeps the product, about 5.4 million million, in 64 bits before the remainder
    // is taken. The new state is 11837123.
    const std::uint32_t expected = (327680ull * 16598013 + 12820163) % 16777216;
    // Exact equality is right here: a whole number below 2^24 fits a float, and dividing by a
    // power of two loses nothing, giving about 0.70555.
    EXPECT_EQ(randomUnit(f.random), static_cast<float>(expected) / 16777216.0f);
    EXPECT_EQ(f.random.state, expected);
}

TEST(RandomSource, SeedKeepsTheLowEightBitsAndUsesTheUpper32BitsOfTheDouble) {
    RandomSource a{0xABCDEF}, b{0xABCDEF};
    double first = 43200.5, second;
    std::uint64_t bits;
    std::memcpy(&bits, &first, 8);
    // The seed ignores this half of the double, so both sources must end in the same state
    // although their values differ.
    bits ^= 0xFFFFFFFFull;  // change only the low 32 bits
    std::memcpy(&second, &bits, 8);
    seedRandom(a, first);
    seedRandom(b, second);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.state & 0xFF, 0xEFu);
    std::memcpy(&bits, &first, 8);
    const std::uint32_t h = static_cast<std::uint32_t>(bits >> 48), m = (bits >> 32) & 0xFFFF;
    // The bits of 43200.5 begin 40E5 1810; their exclusive-or is 58F5, and with the kept low byte
    // EF the state is 58F5EF.
    EXPECT_EQ(a.state, ((h ^ m) << 8) | 0xEF);
}

TEST(TimeOfDay, HundredthsBecomeSecondsInSinglePrecision) {
    ReplayDevices devices(test::frozenClock(6050));  // 00:01:00.50
    Clock clock{&devices};
    EXPECT_EQ(timeOfDay(clock), 60.5f);

    ReplayDevices late(test::frozenClock(kHundredthsPerDay - 1));
    clock.devices = &late;
    // Near 86400 neighbouring floats are 1/128 apart, so 86399.99 has no exact float and the
    // expected value must be narrowed in the same way.
    EXPECT_EQ(timeOfDay(clock), static_cast<float>(86399.99));
    // The later time comes first. The plain difference is -86399, and adding the 86400 seconds of
    // a day gives 1.
    EXPECT_EQ(elapsedSeconds(0.5, 86399.5), 1.0);  // across midnight
}

TEST(ReadKey, EmptyWhenNothingWaitsThenOldestFirst) {
    ReplayScript script = test::frozenClock();
    // The last key starts with a null byte, so its length is given; a string built from the bare
    // literal would stop there and be empty.
    script.keys = {{2, "a"}, {2, "b"}, {2, std::string("\0;", 2)}};
    ReplayDevices devices(script);
    Console console;
    setUpConsole(console, devices);
    // An empty string means no key yet and does not wait for one, here before the first key and
    // again after the last.
    EXPECT_EQ(readKey(console), "");
    EXPECT_EQ(readKey(console), "a");
    EXPECT_EQ(readKey(console), "b");
    EXPECT_EQ(readKey(console), std::string("\0;", 2));
    EXPECT_EQ(readKey(console), "");
}

// Every place that can stop the program has an address of its own, in the module of its folder.
TEST(FatalLocation, EveryPlaceHasAnAddressOfItsOwn) {
    const std::set<std::string> folders = {"CONSOLE", "VOCABULARY", "COMPOSER", "UI", "DRIVER"};
    std::set<std::pair<int, int>> addresses;
    // The casts rely on the places being numbered from 0 without gaps, with count last; a place
    // added above count is then checked here without changing the test.
    for (int p = 0; p < kFatalPlaceCount; ++p) {
        const FatalAddress address = fatalAddressOf(static_cast<FatalPlace>(p));
        EXPECT_EQ(folders.count(std::string(address.module)), 1u) << "place " << p;
        // emplace reports false when the pair is already in the set, which is how a shared address
        // shows.
        EXPECT_TRUE(addresses.emplace(address.segment, address.offset).second)
            << "place " << p << " shares its address";
    }
}

TEST(FatalLocation, TheModuleIsCutOrPaddedToEightCharacters) {
    // DRIVER gets two spaces of padding before the suffix's own space, hence three in a row;
    // VOCABULARY, with ten letters, loses its last two.
    EXPECT_EQ(fatalLocation(FatalPlace::outOfMemory), " in module DRIVER   at address 0B00:0010");
    EXPECT_EQ(fatalLocation(FatalPlace::tableFull), " in module VOCABULA at address 0D00:0070");
    EXPECT_EQ(fatalLocation(FatalPlace::colourOutOfRange),
              " in module CONSOLE  at address 0C00:0010");
}

}  // namespace
}  // namespace vm
