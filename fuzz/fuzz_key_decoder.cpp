// Raw terminal bytes through the keyboard's reader and the key decoder, as the real terminal
// reads them, on a clock of their own: every byte arrives at a time the input chooses, and a
// wait for more ends at its time limit when the next byte comes later. Two inputs in one:
//
//  * the bytes as they are, with pauses anywhere: every key press must be a key-poll text, and a
//    command key may come only where that very byte was typed;
//  * keys typed and sequences that a terminal sends (control sequences, reply strings of any
//    length, mouse reports, in 7-bit, 8-bit and raw 8-bit form), with the pauses a terminal may
//    make inside them (under the escape delay in a sequence, up to the reply pause in a string)
//    and any pause between them: the keys must be exactly the typed characters, in order, and
//    one key without a character for each sequence. No byte of a sequence reaches the program as
//    a key of its own.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/terminal/key_reader.h"
#include "devices/terminal/terminal_codes.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr int kDelayMs = 100;  // the escape delay
constexpr int kPollMs = 10;    // a key poll's wait

[[noreturn]] void fail(const char* what, const std::string& input) {
    std::fprintf(stderr, "key decoder: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}

// The sequences a common terminal's description lists.
std::vector<vm::KeyString> listedKeys() {
    return {{"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},
            {"\x1bOD", KEY_LEFT},   {"\x1b[1~", KEY_HOME},   {"\x1b[4~", KEY_END},
            {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE},
            {"\x1b[6~", KEY_NPAGE}, {"\x1bOP", KEY_F(1)},    {"\x1bOQ", KEY_F(2)},
            {"\x1bOR", KEY_F(3)},   {"\x1bOS", KEY_F(4)},    {"\x1b[15~", KEY_F(5)},
            {"\x1b[17~", KEY_F(6)}, {"\x1b[24~", KEY_F(12)}, {"\x1b[M", KEY_MOUSE},
            {"\x1b[Z", KEY_BTAB},   {"\x7f", KEY_BACKSPACE}};
}

// Bytes that arrive each at its time (milliseconds, in order), in pieces of at most 16.
struct TimedBytes {
    std::string bytes;
    std::vector<long> times;
    std::size_t next = 0;
    long now = 0;

    void add(const std::string& more, long gapBefore, long gapInside) {
        for (std::size_t i = 0; i < more.size(); ++i) {
            const long last = times.empty() ? 0 : times.back();
            times.push_back(last + (i == 0 ? gapBefore : gapInside));
            bytes += more[i];
        }
    }
    bool over() const { return next >= bytes.size(); }
    // The bytes that have come by the time limit (none: the wait lasts to its limit).
    std::string more(int waitMs) {
        const long until = waitMs < 0 ? LONG_MAX : now + waitMs;
        if (over() || times[next] > until) {
            if (waitMs > 0) now = until;
            return "";
        }
        now = std::max(now, times[next]);
        std::size_t end = next;
        while (end < bytes.size() && times[end] <= now && end - next < 16) ++end;
        std::string piece = bytes.substr(next, end - next);
        next = end;
        return piece;
    }
};

// Every key press in the bytes, read as the terminal does: a poll, and between polls the wait
// until the next byte comes.
std::vector<std::string> keysOf(TimedBytes& input, const std::string& bytes) {
    static const std::vector<vm::KeyString> listed = listedKeys();
    vm::KeyReader reader(listed, true, kDelayMs);
    const vm::MoreBytes more = [&input](int waitMs) { return input.more(waitMs); };
    std::vector<std::string> keys;
    // Every key press takes at least one byte: there are no more of them than bytes.
    for (std::size_t guard = 0; guard <= 2 * bytes.size() + 2; ++guard) {
        const vm::KeyRead first = reader.read(kPollMs, more);
        if (first.kind == vm::KeyRead::Kind::nothing) {
            if (input.over() && !reader.holds()) return keys;
            if (!input.over()) input.now = std::max(input.now, input.times[input.next]);
            continue;
        }
        keys.push_back(vm::decodeKeyPress(
            first, [&](int waitMs) { return reader.read(waitMs, more); },
            [&](const vm::KeyRead& read) { reader.giveBack(read); }, vm::MouseReport::threeBytes,
            kDelayMs));
    }
    fail("more key presses than bytes", bytes);
}

// One character, or a key without one: 0 and its scan code. (A NUL byte typed is NUL alone.)
bool isKeyPollText(const std::string& key) {
    return key.size() == 1 || (key.size() == 2 && key[0] == '\0');
}

// Reads the fuzzer's bytes in order; past the end every read gives zero.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    unsigned byte() { return at < size ? data[at++] : 0; }
    std::string take(std::size_t count) {
        std::string out;
        while (out.size() < count && at < size) out += static_cast<char>(data[at++]);
        return out;
    }
    bool over() const { return at >= size; }
};

// The bytes kept in `low`..`high`, mapped there from any byte.
std::string within(const std::string& bytes, int low, int high) {
    std::string out;
    for (unsigned char byte : bytes) out += static_cast<char>(low + byte % (high - low + 1));
    return out;
}

// Pauses: between whatever comes, anything; inside a sequence, under the escape delay; inside a
// string after its first byte, up to the reply pause.
constexpr long kAnyPause[] = {0, 0, 5, 50, 99, 101, 150, 500, 999, 1001, 1500};
constexpr long kSequencePause[] = {0, 0, 1, 30, 99};
constexpr long kStringPause[] = {0, 0, 50, 99, 105, 300, 999};

template <std::size_t N>
long pick(const long (&pauses)[N], unsigned byte) {
    return pauses[byte % N];
}

// One sequence a terminal sends, made from the input, appended with its pauses.
void addSequence(TimedBytes& out, Input& in, long gapBefore) {
    const unsigned kind = in.byte();
    const long inside = pick(kSequencePause, in.byte());
    const std::string body = in.take(in.byte() % 64);
    const std::string parameters = within(body.substr(0, 16), 0x30, 0x3F);
    const char final = static_cast<char>(0x40 + in.byte() % 0x3F);
    // ESC [ M with no parameters is a mouse report, whose three bytes come after it.
    const std::string csi = parameters.empty() && final == 'M' ? "M   " : parameters + final;
    // The strings that carry a text, by their introducer and the end they are given: 7-bit, the
    // UTF-8 forms of the 8-bit ones, and the raw 8-bit bytes.
    static const char* const kStrings[][2] = {
        {"\x1b]", "\x07"},   {"\x1b]", "\x1b\\"},     {"\x1bP", "\x1b\\"},      {"\x1b_", "\x1b\\"},
        {"\x1b^", "\x1b\\"}, {"\x1bX", "\x07"},       {"\xc2\x9d", "\xc2\x9c"}, {"\xc2\x90", "\x07"},
        {"\x9d", "\x9c"},    {"\x90", "\x1b\\"},      {"\x9f", "\x07"},         {"\x9e", "\x9c"},
        {"\x98", "\x07"},    {"\xc2\x9f", "\xc2\x9c"},
    };
    constexpr unsigned kStringKinds = sizeof kStrings / sizeof kStrings[0];
    const unsigned chosen = kind % (kStringKinds + 5);
    if (chosen < kStringKinds) {
        std::string text = within(body, 0x20, 0x7E);
        if (text.empty()) text = "0";
        // Some strings longer than any limit.
        if ((kind / 32) % 4 == 0) {
            while (text.size() < 5000) text += text;
        }
        const std::string start = kStrings[chosen][0];
        const std::string end = kStrings[chosen][1];
        // The introducer's bytes together; its first text byte within the escape delay; each
        // later byte within the reply pause.
        out.add(start, gapBefore, 0);
        out.add(text.substr(0, 1), inside, 0);
        for (std::size_t i = 1; i < text.size(); ++i) {
            out.add(text.substr(i, 1), pick(kStringPause, in.byte()), 0);
        }
        out.add(end, pick(kStringPause, in.byte()), 0);
        return;
    }
    switch (chosen - kStringKinds) {
        case 0:
            out.add("\x1b[" + csi, gapBefore, inside);
            return;
        case 1:
            out.add("\xc2\x9b", gapBefore, 0);
            out.add(csi, inside, inside);
            return;
        case 2:
            out.add("\x9b" + csi, gapBefore, inside);
            return;
        case 3:
            out.add("\x1bO" + within(body.substr(0, 1) + "P", 0x20, 0x7E).substr(0, 1), gapBefore,
                    inside);
            return;
        default:
            out.add("\x1b[M" + within(body.substr(0, 3) + "   ", 0x20, 0x7E).substr(0, 3),
                    gapBefore, inside);
            return;
    }
}

// The second input: typed keys and sequences; the keys the reader must give, one "" standing for
// each key without a character.
TimedBytes typedAndSequences(Input& in, std::vector<std::string>& expected) {
    TimedBytes out;
    while (!in.over() && out.bytes.size() < 20000) {
        const unsigned what = in.byte();
        const long gap = pick(kAnyPause, in.byte());
        if (what % 2 == 0) {
            // Printable characters only: none of them begins a sequence.
            const std::string typed = within(in.take(1 + what / 2 % 8), 0x20, 0x7E);
            out.add(typed, gap, pick(kAnyPause, what / 16));
            for (char c : typed) expected.emplace_back(1, c);
        } else {
            addSequence(out, in, gap);
            expected.emplace_back();
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The bytes as they are, each piece of 1 to 16 after a pause the first byte chooses.
    TimedBytes raw;
    const std::string bytes = input.substr(1);
    for (std::size_t at = 0, piece = 0; at < bytes.size(); ++piece) {
        const unsigned choice = static_cast<unsigned char>(input[piece % size]);
        const std::size_t length = 1 + choice % 16;
        raw.add(bytes.substr(at, length), pick(kAnyPause, choice / 16), 0);
        at += length;
    }
    for (const std::string& key : keysOf(raw, bytes)) {
        if (!isKeyPollText(key)) fail("a key press that is no key-poll text", bytes);
        // The commands are printable characters, which must have been typed as that very byte
        // (a character beyond ASCII is its code page byte, never one of these).
        if (key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F &&
            bytes.find(key[0]) == std::string::npos) {
            fail("a key that was never typed", bytes);
        }
    }

    Input in{data, size};
    std::vector<std::string> expected;
    TimedBytes mixed = typedAndSequences(in, expected);
    const std::vector<std::string> keys = keysOf(mixed, mixed.bytes);
    bool same = keys.size() == expected.size();
    for (std::size_t i = 0; same && i < keys.size(); ++i) {
        same = expected[i].empty() ? keys[i].size() == 2 && keys[i][0] == '\0'
                                   : keys[i] == expected[i];
    }
    if (!same) fail("typed keys and sequences do not give the typed keys and one key each", input);
    return 0;
}
