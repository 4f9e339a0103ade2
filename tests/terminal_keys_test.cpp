// What the real terminal's codes mean: keys read through the terminal library, the PC colours
// on terminals with 16 and with 8 colours, and the last screen left on the normal terminal.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "devices/terminal/key_reader.h"
#include "devices/terminal/terminal_codes.h"

// Only the key code constants are wanted; the library's function-like macros would rename
// ordinary calls such as clear().
#define NCURSES_NOMACROS
#include <curses.h>
#include "test_devices.h"

namespace vm {
namespace {

// Builds the two-byte text of a key without a character: a zero byte, then the code, so scan(59)
// is the bytes 0 and 59. The braces list the characters one by one; building from a string literal
// would stop at the leading zero. scan(0) is therefore two zero bytes and not the same as an empty
// text.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// The flag travels with each number because characters beyond Latin-1 and the library's key codes
// overlap: the same int can be a letter or an arrow key, and only isKeyCode tells them apart.
TEST(CursesKeys, CharactersAndKeyCodesGiveTheirKeyPollText) {
    struct Case {
        const char* name;
        int code;
        bool isKeyCode;
        std::string text;
    };
    // Three outcomes are kept apart: a key with its text, a key press that has no equivalent
    // (scan(0), as for F13 or the euro sign), and no key press at all (the empty text, for a
    // resize). The function keys do not follow one formula: F10 is 68, but F11 jumps to 133.
    const Case kCases[] = {
        {"lower-case letter as typed", 'a', false, "a"},
        {"capital letter as typed", 'Q', false, "Q"},
        {"digit", '2', false, "2"},
        {"punctuation", ',', false, ","},
        {"tab", '\t', false, "\t"},
        {"Enter sends carriage return", 13, false, "\r"},
        {"keypad Enter", KEY_ENTER, true, "\r"},
        {"Escape", 27, false, "\x1b"},
        {"Backspace sent as 127", 127, false, "\b"},
        {"Backspace sent as 8", 8, false, "\b"},
        {"Backspace as key code", KEY_BACKSPACE, true, "\b"},
        {"e acute is code page byte 130", 0xE9, false, "\x82"},
        {"a grave is code page byte 133", 0xE0, false, "\x85"},
        {"pound sign is code page byte 156", 0xA3, false, "\x9c"},
        {"character outside the code page", 0x20AC, false, scan(0)},
        {"F1", KEY_F(1), true, scan(59)},
        {"F5", KEY_F(5), true, scan(63)},
        {"F10", KEY_F(10), true, scan(68)},
        {"F11", KEY_F(11), true, scan(133)},
        {"F12", KEY_F(12), true, scan(134)},
        {"Home", KEY_HOME, true, scan(71)},
        {"Up", KEY_UP, true, scan(72)},
        {"Page Up", KEY_PPAGE, true, scan(73)},
        {"Left", KEY_LEFT, true, scan(75)},
        {"Right", KEY_RIGHT, true, scan(77)},
        {"End", KEY_END, true, scan(79)},
        {"Down", KEY_DOWN, true, scan(80)},
        {"Page Down", KEY_NPAGE, true, scan(81)},
        {"Insert", KEY_IC, true, scan(82)},
        {"Delete", KEY_DC, true, scan(83)},
        {"F13 has no scan code here", KEY_F(13), true, scan(0)},
        {"back tab has no scan code here", KEY_BTAB, true, scan(0)},
        {"resize is not a key", KEY_RESIZE, true, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(decodeCursesKey(c.code, c.isKeyCode), c.text) << c.name;
    }
}

// Reads as the terminal library gives them, one after the other; a nothing stands for a read
// whose time ran out. Beyond the last, every read gives nothing.
struct ScriptedReads {
    std::deque<KeyRead> reads;
    std::vector<int> waits;          // the wait each read was given
    std::vector<KeyRead> givenBack;  // what was put back for the next key

    // Hands out the scripted reads in order and returns at once, whatever the wait, so the tests
    // take no real time. Once the script is empty it keeps returning a default KeyRead, which
    // stands for a time-out.
    KeyRead next(int waitMs) {
        // Noted before the check for an empty script, so a wait that finds nothing is counted too.
        // The timing test depends on this: Escape alone has no further reads, yet one wait of 0 is
        // expected.
        waits.push_back(waitMs);
        if (reads.empty()) return {};
        KeyRead read = reads.front();
        reads.pop_front();
        return read;
    }
};

using Reads = std::vector<KeyRead>;

KeyRead ch(int code) { return {KeyRead::Kind::character, code}; }
KeyRead keyCode(int code) { return {KeyRead::Kind::keyCode, code}; }
// The default KeyRead has to be the nothing kind, since ScriptedReads returns the same value when
// it runs out.
const KeyRead kNothing{};

// The reads of a text, one character each.
std::vector<KeyRead> chars(const std::string& text) {
    std::vector<KeyRead> reads;
    // Going through unsigned char keeps bytes from 128 up positive. Where char is signed, byte
    // 0xE8 would otherwise become -24 instead of 232.
    for (unsigned char c : text) reads.push_back(ch(c));
    return reads;
}

// Joins two lists of reads, so that a case can be written as the key press followed by what must
// remain. The first list is taken by value and extended, which leaves the caller's own list as it
// was.
std::vector<KeyRead> operator+(std::vector<KeyRead> a, const std::vector<KeyRead>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Differs from 0, so the expected waits can tell a look that does not wait from one that allows
// the delay.
constexpr int kDelay = 25;

// Each case checks two things: the text the key press gives, and exactly which reads remain for
// the next one. For ESC [ 1 1 ~ followed by 1, the five reads of the sequence must be swallowed as
// one scan(0) and the last 1 must remain; a decoder that stopped early would turn the rest of the
// sequence into typed digits.
TEST(KeyPress, EscapeSequencesAreReadToTheirEndAndAltGivesItsScanCode) {
    struct Case {
        const char* name;
        std::vector<KeyRead> reads;  // the first is the key press's first read
        // Matters where the first read is the listed mouse key: that key alone does not show
        // whether three bytes or parameters up to a final letter follow it.
        MouseReport mouse;
        std::string text;
        std::vector<KeyRead> left;  // what the next key press reads: given back, then unread
    };
    const MouseReport x10 = MouseReport::threeBytes;
    const MouseReport sgr = MouseReport::parameters;
    // Several introducers are also Alt keys, and only what follows decides. ESC P with nothing
    // after it is Alt-P, scan(25), while ESC P with more is a reply string read to its terminator.
    // Literals such as "\x1b" "2" are split because a hex escape takes in every hex digit after
    // it, so "\x1b2" would be one oversized character.
    const Case kCases[] = {
        {"a letter as typed", chars("a") + chars("b"), x10, "a", chars("b")},
        {"a key the description lists", {keyCode(KEY_F(1))}, x10, scan(59), {}},
        {"Escape alone", Reads{ch(27), kNothing} + chars("x"), x10, "\x1b", chars("x")},
        {"F1 as some terminals send it, ESC [ 1 1 ~", chars("\x1b[11~") + chars("1"), x10, scan(0),
         chars("1")},
        {"a bracketed paste's start, then the text pasted", chars("\x1b[200~qwe"), x10, scan(0),
         chars("qwe")},
        {"a bracketed paste's end", chars("\x1b[201~"), x10, scan(0), {}},
        {"an SGR mouse press", chars("\x1b[<0;12;22M") + chars("2"), x10, scan(0), chars("2")},
        {"an SGR mouse release", chars("\x1b[<0;12;22m"), x10, scan(0), {}},
        {"a mouse report of three bytes after ESC [ M", chars("\x1b[M 12") + chars("x"), x10,
         scan(0), chars("x")},
        {"the listed mouse key, then three bytes", Reads{keyCode(KEY_MOUSE)} + chars(" 12x"), x10,
         scan(0), chars("x")},
        {"the listed mouse key, then parameters", Reads{keyCode(KEY_MOUSE)} + chars("0;12;22Mx"),
         sgr, scan(0), chars("x")},
        {"a sequence cut short by the time", chars("\x1b[12") + Reads{kNothing} + chars("2"), x10,
         scan(0), chars("2")},
        {"a control byte ends a broken sequence and stays a key", chars("\x1b[12\r"), x10, scan(0),
         chars("\r")},
        {"a key code ends a broken sequence and stays a key",
         chars("\x1b[1") + Reads{keyCode(KEY_UP)},
         x10,
         scan(0),
         {keyCode(KEY_UP)}},
        {"ESC O and one byte", chars("\x1bOx2"), x10, scan(0), chars("2")},
        {"Alt with O", chars("\x1bO") + Reads{kNothing}, x10, scan(24), {}},
        {"Alt with a key the description lists", {ch(27), keyCode(KEY_F(1))}, x10, scan(0), {}},
        {"Alt with Escape", {ch(27), ch(27), kNothing}, x10, scan(0), {}},
        {"Alt with F1 as some terminals send it", chars("\x1b\x1b[11~1"), x10, scan(0), chars("1")},
        {"Alt-2",
         chars("\x1b"
               "2"),
         x10,
         scan(121),
         {}},
        {"Alt-1",
         chars("\x1b"
               "1"),
         x10,
         scan(120),
         {}},
        {"Alt-9",
         chars("\x1b"
               "9"),
         x10,
         scan(128),
         {}},
        {"Alt-0",
         chars("\x1b"
               "0"),
         x10,
         scan(129),
         {}},
        {"Alt-minus", chars("\x1b-"), x10, scan(130), {}},
        {"Alt-equals", chars("\x1b="), x10, scan(131), {}},
        {"Alt-q", chars("\x1bq"), x10, scan(16), {}},
        {"Alt-P", chars("\x1bP"), x10, scan(25), {}},
        {"Alt-a",
         chars("\x1b"
               "a"),
         x10,
         scan(30),
         {}},
        {"Alt-L", chars("\x1bL"), x10, scan(38), {}},
        {"Alt-z", chars("\x1bz"), x10, scan(44), {}},
        {"Alt-M", chars("\x1bM"), x10, scan(50), {}},
        {"Alt-x", chars("\x1bx"), x10, scan(45), {}},
        {"Alt with a comma", chars("\x1b,"), x10, scan(0), {}},
        {"Alt with a letter beyond ASCII", {ch(27), ch(0xE9)}, x10, scan(0), {}},
        {"an OSC reply ended by BEL", chars("\x1b]11;rgb:0000/0000/0000\x07") + chars("2"), x10,
         scan(0), chars("2")},
        {"an OSC reply ended by ST", chars("\x1b]11;rgb:ffff/ffff/ffff\x1b\\") + chars("2"), x10,
         scan(0), chars("2")},
        {"a DCS reply", chars("\x1bP1$r0m\x1b\\") + chars("2"), x10, scan(0), chars("2")},
        {"an APC reply", chars("\x1b_Gi=1;OK\x1b\\") + chars("1"), x10, scan(0), chars("1")},
        {"a PM string", chars("\x1b^2\x1b\\") + chars("x"), x10, scan(0), chars("x")},
        {"an SOS string", chars("\x1bX2\x07") + chars("x"), x10, scan(0), chars("x")},
        {"the 8-bit CSI, then 2~", Reads{ch(0x9B)} + chars("2~") + chars("x"), x10, scan(0),
         chars("x")},
        {"the 8-bit CSI, then the parameters of F5",
         Reads{ch(0x9B)} + chars("15~"),
         x10,
         scan(0),
         {}},
        {"an 8-bit OSC ended by the 8-bit ST",
         Reads{ch(0x9D)} + chars("0;2") + Reads{ch(0x9C)} + chars("2"), x10, scan(0), chars("2")},
        {"an 8-bit DCS ended by BEL", Reads{ch(0x90)} + chars("2\x07"), x10, scan(0), {}},
        {"a reply string cut short by the time",
         chars("\x1b]11;rgb") + Reads{kNothing} + chars("2"), x10, scan(0), chars("2")},
        {"a reply string longer than 4096 bytes is read to its end",
         chars("\x1b]") + chars(std::string(5000, '2')) + chars("\x07x"), x10, scan(0),
         chars("x")},
        {"an Escape in a reply string that does not begin ST begins the next key",
         chars("\x1b]0;t\x1b[A"), x10, scan(0), chars("\x1b[A")},
        {"a key code in a reply string is part of it",
         chars("\x1bP") + Reads{keyCode(KEY_F(2))} + chars("\x07x"), x10, scan(0), chars("x")},
        {"Alt-] with nothing after it", chars("\x1b]") + Reads{kNothing} + chars("2"), x10, scan(0),
         chars("2")},
        {"Alt-P with nothing after it", chars("\x1bP") + Reads{kNothing} + chars("2"), x10,
         scan(25), chars("2")},
        {"Alt-X with nothing after it", chars("\x1bX"), x10, scan(45), {}},
        {"Alt-_ with nothing after it", chars("\x1b_"), x10, scan(0), {}},
    };
    for (const Case& c : kCases) {
        ScriptedReads script;
        // The first read goes to the decoder directly, so only the later ones are scripted. Every
        // case needs at least one read, or front() and begin() + 1 would be invalid.
        script.reads.assign(c.reads.begin() + 1, c.reads.end());
        // Both callbacks hold the script by reference, so after the call it shows what was taken,
        // what was put back and what was left untouched.
        const std::string text = decodeKeyPress(
            c.reads.front(), [&script](int waitMs) { return script.next(waitMs); },
            [&script](const KeyRead& read) { script.givenBack.push_back(read); }, c.mouse, kDelay);
        EXPECT_EQ(text, c.text) << c.name;
        // The last read given back is the first read again.
        std::vector<KeyRead> left(script.givenBack.rbegin(), script.givenBack.rend());
        // Unread entries go behind those given back, the order in which the next key press would
        // meet them. If '[' and then Escape are put back while A is still unread, the list becomes
        // Escape, '[', A.
        left.insert(left.end(), script.reads.begin(), script.reads.end());
        // Fails both when the decoder takes too much, which would lose a following key, and when
        // it takes too little, which would leave part of a sequence to be read as keys.
        EXPECT_EQ(left, c.left) << c.name;
    }
}

// Checks how long the decoder is ready to wait at each step, not what it returns. Too long a wait
// would make a lone Escape or an Alt key sluggish; too short a wait would cut sequences that
// arrive in pieces.
TEST(KeyPress, TheByteAfterEscapeIsNotWaitedForAndTheRestWithinTheDelay) {
    struct Case {
        const char* name;
        std::vector<KeyRead> reads;
        // One entry for each request for a further read, including a request that finds nothing.
        // The first read is not counted, since it is passed in.
        std::vector<int> waits;
    };
    // In the row for ESC P 1 2 BEL, P is looked for with 0, the 1 within the delay, and the 2 and
    // BEL within the reply pause each. The 8-bit introducer is a single read, so its row has no
    // wait of 0 and starts with the delay.
    const Case kCases[] = {
        {"Escape alone: the library has waited already", {ch(27)}, {0}},
        {"Alt-x", chars("\x1bx"), {0}},
        {"ESC [ 1 1 ~", chars("\x1b[11~"), {0, kDelay, kDelay, kDelay}},
        {"Alt with O, then the time to tell it from ESC O and a byte", chars("\x1bO"), {0, kDelay}},
        {"the mouse key's three bytes",
         Reads{keyCode(KEY_MOUSE)} + chars(" 12"),
         {kDelay, kDelay, kDelay}},
        {"Alt with ], then the time to tell it from a reply string", chars("\x1b]"), {0, kDelay}},
        {"a reply string: its first byte within the delay, each later one within the pause",
         chars("\x1bP12\x07"),
         {0, kDelay, kReplyPauseMs, kReplyPauseMs}},
        {"an 8-bit string: the same", Reads{ch(0x9D)} + chars("1\x07"), {kDelay, kReplyPauseMs}},
    };
    for (const Case& c : kCases) {
        ScriptedReads script;
        script.reads.assign(c.reads.begin() + 1, c.reads.end());
        // The result and the reads given back are ignored here; the other KeyPress test covers
        // them.
        decodeKeyPress(
            c.reads.front(), [&script](int waitMs) { return script.next(waitMs); },
            [](const KeyRead&) {}, MouseReport::threeBytes, kDelay);
        // The whole list is compared, so an extra wait at the end fails just as a wrong length or
        // order does.
        EXPECT_EQ(script.waits, c.waits) << c.name;
    }
}

// The keyboard's bytes as they come: each string is what one wait for more gives ("" when
// nothing comes within it), and every wait gives nothing once they are over.
struct ArrivingBytes {
    std::deque<std::string> arrivals;
    std::vector<int> waits;  // the wait of every look for more
    // Plays the part of the keyboard for a KeyReader: one call hands over one whole arrival,
    // however many bytes it has, and the wait is noted even when nothing is left.
    std::string more(int waitMs) {
        waits.push_back(waitMs);
        if (arrivals.empty()) return "";
        std::string bytes = arrivals.front();
        arrivals.pop_front();
        return bytes;
    }
};

// Every read a reader gives from the bytes, up to the first that finds nothing with nothing
// left to come.
std::vector<KeyRead> readsOf(KeyReader& reader, ArrivingBytes& bytes) {
    std::vector<KeyRead> reads;
    const MoreBytes more = [&bytes](int waitMs) { return bytes.more(waitMs); };
    // The bound turns a reader that never runs dry into a failed comparison instead of a test that
    // hangs.
    for (int guard = 0; guard < 10000; ++guard) {
        const KeyRead read = reader.read(kDelay, more);
        if (read.kind == KeyRead::Kind::nothing) {
            // A read of nothing is the end only if no arrival is left and the reader holds no
            // bytes. In the case of a character cut short, the time-out gives nothing while the 2
            // is still to come, so the loop has to go on.
            if (bytes.arrivals.empty() && !reader.holds()) break;
            continue;
        }
        reads.push_back(read);
    }
    return reads;
}

// The sequences overlap on purpose: ESC [ 2 is a key of its own and also the start of ESC [ 2 ~
// and ESC [ 2 4 ~, so the reader must look further before it settles for the shorter one. The
// one-byte entry 0x7F is there to show that it still comes out as a character.
std::vector<KeyString> testKeys() {
    return {{"\x1b[A", KEY_UP},    {"\x1bOP", KEY_F(1)},    {"\x1b[2~", KEY_IC},
            {"\x1b[M", KEY_MOUSE}, {"\x7f", KEY_BACKSPACE}, {"\x1b[24~", KEY_F(12)},
            {"\x1b[2", KEY_F(20)}, {"", KEY_F(30)}};
}

// Covers the step before decodeKeyPress: bytes become characters or listed key codes. A sequence
// that is not listed passes through as its characters, Escape first, the form in which
// decodeKeyPress is given sequences in the KeyPress tests.
TEST(KeyBytes, CharactersOfTheCharacterSetAndListedSequences) {
    struct Case {
        const char* name;
        // How the bytes are split matters: the pieces of one character or sequence must be joined
        // when they arrive within the wait, and an empty arrival marks a wait that ran out between
        // them.
        std::deque<std::string> arrivals;
        std::vector<KeyRead> reads;
    };
    // Malformed bytes give no read at all, and the valid byte after them survives. E8 opens a
    // three-byte character in UTF-8, but 7F cannot continue it, so E8 is dropped and 7F kept. C0
    // AF would work out to 2F, a slash, but is refused for being longer than needed, while E2 82
    // AC gives 0x20AC.
    const Case kCases[] = {
        {"ASCII as it is", {"a2"}, chars("a2")},
        {"e grave in UTF-8", {"\xc3\xa8"}, {ch(0xE8)}},
        {"a character of three bytes", {"\xe2\x82\xac"}, {ch(0x20AC)}},
        {"a character of four bytes", {"\xf0\x9f\x98\x80"}, {ch(0x1F600)}},
        {"a character whose bytes come apart within the wait",
         {"\xe2", "\x82", "\xac"},
         {ch(0x20AC)}},
        {"the 8-bit CSI as its character", {"\xc2\x9b"}, {ch(0x9B)}},
        {"the raw 8-bit controls that begin and end sequences",
         {"\x9b\x9d\x90\x9f\x9e\x98\x9c"},
         {ch(0x9B), ch(0x9D), ch(0x90), ch(0x9F), ch(0x9E), ch(0x98), ch(0x9C)}},
        {"another raw C1 byte is dropped", {"\x85x"}, chars("x")},
        {"e grave in Latin-1, then Backspace: the byte dropped, Backspace kept",
         {"\xe8\x7f"},
         {ch(0x7F)}},
        {"200 bytes of Latin-1, then 2", {std::string(200, '\xe8') + "2"}, chars("2")},
        {"a lone continuation byte", {"\x80x"}, chars("x")},
        {"a character cut short by the time", {"\xe2\x82", "", "2"}, chars("2")},
        {"a lead byte before a letter",
         {"\xc3"
          "a"},
         chars("a")},
        {"the too-long form of a slash", {"\xc0\xafx"}, chars("x")},
        {"a too-long form of three bytes", {"\xe0\x80\xafx"}, chars("x")},
        {"a surrogate", {"\xed\xa0\x80x"}, chars("x")},
        {"beyond U+10FFFF", {"\xf4\x91\x80\x80x"}, chars("x")},
        {"a byte that is never UTF-8", {"\xffx"}, chars("x")},
        {"a listed sequence", {"\x1b[A"}, {keyCode(KEY_UP)}},
        {"a listed sequence whose bytes come apart within the wait",
         {"\x1b", "[", "A"},
         {keyCode(KEY_UP)}},
        {"the longest listed sequence that the bytes make", {"\x1b[24~"}, {keyCode(KEY_F(12))}},
        {"a shorter listed sequence when the longer does not come",
         {"\x1b[2x"},
         {keyCode(KEY_F(20)), ch('x')}},
        {"a listed sequence cut short is its characters", {"\x1bO", "", "x"}, chars("\x1bOx")},
        {"an unlisted sequence is its characters", {"\x1b[1;5A"}, chars("\x1b[1;5A")},
        {"Escape alone", {"\x1b"}, chars("\x1b")},
        {"Escape, then a letter", {"\x1bx"}, chars("\x1bx")},
        {"a listed sequence of one byte is its character", {"\x7f"}, chars("\x7f")},
        {"two listed sequences in one arrival",
         {"\x1b[A\x1b[2~"},
         {keyCode(KEY_UP), keyCode(KEY_IC)}},
    };
    for (const Case& c : kCases) {
        // A new reader for each case, because it keeps bytes between reads and leftovers would
        // spill into the next case.
        KeyReader reader(testKeys(), true, kDelay);
        ArrivingBytes bytes{c.arrivals, {}};
        EXPECT_EQ(readsOf(reader, bytes), c.reads) << c.name;
    }
}

// ESC may be a key or the start of a listed sequence, so the reader has to wait for a second byte
// itself before it hands out a plain Escape.
TEST(KeyBytes, EscapeWaitsForTheByteAfterIt) {
    KeyReader reader(testKeys(), true, kDelay);
    ArrivingBytes bytes{{"\x1b"}, {}};
    const MoreBytes more = [&bytes](int waitMs) { return bytes.more(waitMs); };
    EXPECT_EQ(reader.read(0, more), ch(27));
    // The first look, then the wait for a byte after Escape, for a listed sequence.
    ASSERT_GE(bytes.waits.size(), 2u);
    // The first look uses the wait the caller passed to read, here 0.
    EXPECT_EQ(bytes.waits[0], 0);
    // The second look uses the delay given to the constructor, although the caller asked for no
    // wait.
    EXPECT_EQ(bytes.waits[1], kDelay);
}

TEST(KeyBytes, ReadsGivenBackComeFirstAndClearingForgetsEverything) {
    KeyReader reader(testKeys(), true, kDelay);
    // Both letters come in one arrival, so reading a leaves b inside the reader, where the later
    // checks of holds and clear need it.
    ArrivingBytes bytes{{"ab"}, {}};
    const MoreBytes more = [&bytes](int waitMs) { return bytes.more(waitMs); };
    EXPECT_EQ(reader.read(0, more), ch('a'));
    // The reads given back form a stack: the z put back last is read first, then the Up key, and
    // both come before the b that is still waiting.
    reader.giveBack(keyCode(KEY_UP));
    reader.giveBack(ch('z'));
    EXPECT_EQ(reader.read(0, more), ch('z'));
    EXPECT_EQ(reader.read(0, more), keyCode(KEY_UP));
    // The two reads given back are used up by now, so what the reader still holds is the b.
    EXPECT_TRUE(reader.holds());
    reader.clear();
    EXPECT_FALSE(reader.holds());
    // With b forgotten and no arrival left, the read finds nothing; a b here would mean that clear
    // had kept bytes.
    EXPECT_EQ(reader.read(0, more), kNothing);
}

// The two orders differ by swapping red and blue, so PC 1 becomes 4, PC 3 becomes 6, and back.
// With eight colours the upper half reuses the lower numbers in bold: PC 9 is 12 with sixteen
// colours, but bold 4 with eight.
TEST(CursesColours, PcColoursOnTerminalsWithSixteenAndEightColours) {
    struct Case {
        const char* name;
        int terminalColours;
        std::array<CellStyle, 16> styles;  // PC colours 0 to 15
    };
    // The terminal orders its colours black, red, green, brown, blue, magenta, cyan, grey; the
    // PC black, blue, green, cyan, red, magenta, brown, grey.
    const std::array<CellStyle, 16> kSixteen = {{{0, false},
                                                 {4, false},
                                                 {2, false},
                                                 {6, false},
                                                 {1, false},
                                                 {5, false},
                                                 {3, false},
                                                 {7, false},
                                                 {8, false},
                                                 {12, false},
                                                 {10, false},
                                                 {14, false},
                                                 {9, false},
                                                 {13, false},
                                                 {11, false},
                                                 {15, false}}};
    const Case kCases[] = {
        {"sixteen colours shown as they are", 16, kSixteen},
        {"a 256-colour terminal as sixteen", 256, kSixteen},
        {"eight colours: the bright ones in bold",
         8,
         {{{0, false},
           {4, false},
           {2, false},
           {6, false},
           {1, false},
           {5, false},
           {3, false},
           {7, false},
           {0, true},
           {4, true},
           {2, true},
           {6, true},
           {1, true},
           {5, true},
           {3, true},
           {7, true}}}},
    };
    for (const Case& c : kCases) {
        for (int pc = 0; pc < 16; ++pc) {
            CellStyle style = cellStyle(pc, c.terminalColours);
            const CellStyle& expected = c.styles[static_cast<std::size_t>(pc)];
            EXPECT_EQ(style.foreground, expected.foreground) << c.name << ", colour " << pc;
            EXPECT_EQ(style.bold, expected.bold) << c.name << ", colour " << pc;
        }
    }
}

using test::gridWith;
using test::Written;

std::array<std::string, 16> colourMarks() {
    std::array<std::string, 16> marks;
    for (int c = 0; c < 16; ++c) marks[static_cast<std::size_t>(c)] = "<" + std::to_string(c) + ">";
    return marks;
}

TEST(ScreenDump, RowsUpToTheLastThatIsNotBlankAsGlyphsWithColourChanges) {
    const GlyphEncoding utf8{};
    // Neither UTF-8 nor any glyph of its own, so whatever lies beyond ASCII has to become a
    // question mark.
    const GlyphEncoding asciiOnly{false, {}};
    // Knows a single glyph beyond ASCII, e acute as the byte E9. The same screen thus shows both a
    // glyph the terminal has and one it lacks, the smiling face, which becomes a question mark.
    const GlyphEncoding latin1{false, {{U'\u00e9', "\xe9"}}};
    struct Case {
        const char* name;
        Grid grid;
        const GlyphEncoding& glyphs;
        std::string text;
    };
    // The texts placed by gridWith give row, column, colour and characters, counted from 1. A at
    // row 2, column 3 and B at column 7 give an empty line, two spaces, A, three spaces and B. The
    // blanks in colour 7 between them cause no change, because a space shows no foreground colour.
    const Case kCases[] = {
        {"blank screen: nothing", gridWith({}), utf8, ""},
        {"colour set once per run of one colour, reset at the row's end",
         gridWith({{1, 1, 10, "AB"}, {1, 3, 4, "C"}}), utf8, "<10>AB<4>C</>\n"},
        {"blanks between cells of one colour change nothing",
         gridWith({{2, 3, 2, "A"}, {2, 5, 7, "  "}, {2, 7, 2, "B"}}), utf8, "\n  <2>A   B</>\n"},
        {"byte 0 is a blank and is trimmed at the end",
         gridWith({{1, 1, 15, std::string("X\0\0", 3)}}), utf8, "<15>X</>\n"},
        {"glyphs in UTF-8: e acute, smiling face, full block",
         gridWith({{3, 1, 12, "\x82\x01\xdb"}}), utf8,
         "\n\n<12>\xc3\xa9\xe2\x98\xba\xe2\x96\x88</>\n"},
        {"in plain ASCII a glyph beyond it is a question mark",
         gridWith({{3, 1, 12,
                    "\x82"
                    "a\x01"}}),
         asciiOnly, "\n\n<12>?a?</>\n"},
        {"in Latin-1 the glyphs it has in its own bytes",
         gridWith({{3, 1, 12,
                    "\x82"
                    "a\x01"}}),
         latin1,
         "\n\n<12>\xe9"
         "a?</>\n"},
        {"the last column is written", gridWith({{1, 80, 1, "Z"}}), utf8,
         std::string(79, ' ') + "<1>Z</>\n"},
        {"blank rows between two texts are kept", gridWith({{1, 1, 7, "A"}, {24, 1, 7, "B"}}), utf8,
         "<7>A</>\n" + std::string(22, '\n') + "<7>B</>\n"},
        {"row 25 when it is not blank", gridWith({{25, 1, 7, "Z"}}), utf8,
         std::string(24, '\n') + "<7>Z</>\n"},
        {"spaces in colour below the last text are blank",
         gridWith({{1, 1, 7, "A"}, {3, 1, 12, std::string(80, ' ')}}), utf8, "<7>A</>\n"},
    };
    for (const Case& c : kCases) {
        // No background argument is passed, so rows end at their last visible cell and blank rows
        // are bare line feeds.
        EXPECT_EQ(screenDump(c.grid, colourMarks(), "</>", c.glyphs), c.text) << c.name;
    }
}

}  // namespace
}  // namespace vm

namespace vm {
namespace {

// With a background each row must be filled with real spaces, because a bare line feed would leave
// the terminal's own background showing beside and between the texts.
TEST(ScreenDump, OnBlackEveryWrittenRowKeepsItsBackgroundAcrossTheWidth) {
    const GlyphEncoding utf8{};
    struct Case {
        const char* name;
        Grid grid;
        int width;
        std::string text;
    };
    const std::string spaces79(79, ' ');
    // The background mark is repeated on every row because the reset at the end of the row before
    // cancels it. For A in column 3 and a width of 80, the row is 2 spaces, A and 77 spaces. The
    // width only sets how far to pad: with a width of 10, a Z in column 20 is still written, with
    // no padding after it.
    const Case kCases[] = {
        {"blank screen: nothing", test::gridWith({}), 80, ""},
        {"blanks before the text and after it on black", test::gridWith({{1, 3, 2, "A"}}), 80,
         "<bg>  <2>A" + std::string(77, ' ') + "</>\n"},
        {"a blank row between two texts on black across the width",
         test::gridWith({{1, 1, 7, "A"}, {3, 1, 12, "B"}}), 80,
         "<bg><7>A" + spaces79 + "</>\n<bg>" + std::string(80, ' ') + "</>\n<bg><12>B" + spaces79 +
             "</>\n"},
        {"a narrower width: the rows end there", test::gridWith({{1, 1, 7, "A"}}), 79,
         "<bg><7>A" + std::string(78, ' ') + "</>\n"},
        {"text beyond a narrower width is still written", test::gridWith({{1, 20, 1, "Z"}}), 10,
         "<bg>" + std::string(19, ' ') + "<1>Z</>\n"},
    };
    for (const Case& c : kCases) {
        // The last argument pairs the background mark with the width to fill; the other inputs
        // match the dump without a background, so differences come from this pair alone.
        EXPECT_EQ(screenDump(c.grid, colourMarks(), "</>", utf8, {"<bg>", c.width}), c.text)
            << c.name;
    }
}

}  // namespace
}  // namespace vm
