// Raw terminal bytes through the keyboard's reader and the key decoder, as the real terminal
// reads them. Two inputs in one: the bytes as they are, whose every key press must be a key-poll
// text and may be a command key only where that very byte was typed; and the bytes made into one
// sequence that a terminal sends (a control sequence, a reply string, a mouse report, in 7-bit or
// 8-bit form) followed by a letter, which must give one key without a character and then that
// letter: no byte of a sequence reaches the program as a command.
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

constexpr int kDelayMs = 100;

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

// Every key press in the bytes, which come in pieces of the sizes that `cuts` gives (1 to 16
// bytes), all within the wait: no piece is late.
std::vector<std::string> keysOf(const std::string& bytes, const std::string& cuts) {
    static const std::vector<vm::KeyString> listed = listedKeys();
    vm::KeyReader reader(listed, true, kDelayMs);
    std::size_t at = 0;
    std::size_t cut = 0;
    const vm::MoreBytes more = [&](int) {
        if (at >= bytes.size()) return std::string();
        const std::size_t length =
            cuts.empty() ? bytes.size()
                         : 1 + static_cast<unsigned char>(cuts[cut++ % cuts.size()]) % 16;
        std::string piece = bytes.substr(at, length);
        at += piece.size();
        return piece;
    };
    std::vector<std::string> keys;
    // Every key press takes at least one byte: there are no more of them than bytes.
    for (std::size_t guard = 0; guard <= bytes.size() + 1; ++guard) {
        const vm::KeyRead first = reader.read(0, more);
        if (first.kind == vm::KeyRead::Kind::nothing) {
            if (at >= bytes.size() && !reader.holds()) return keys;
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

// The bytes kept in `low`..`high`, mapped there from any byte.
std::string within(const std::string& bytes, int low, int high) {
    std::string out;
    for (unsigned char byte : bytes) out += static_cast<char>(low + byte % (high - low + 1));
    return out;
}

// One sequence a terminal sends, chosen by `kind`, made from `body`.
std::string sequenceOf(unsigned char kind, const std::string& body) {
    const std::string text = within(body.substr(0, 4000), 0x20, 0x7E);
    const std::string parameters = within(body.substr(0, 64), 0x30, 0x3F);
    const char final = static_cast<char>(
        0x40 + (body.empty() ? 0 : static_cast<unsigned char>(body.back()) % 0x3F));
    // ESC [ M with no parameters is a mouse report, whose three bytes come after it.
    const std::string csi = parameters.empty() && final == 'M' ? "M   " : parameters + final;
    // The strings that carry a text, by their introducer and the end they are given.
    static const char* const kStrings[][2] = {
        {"\x1b]", "\x07"},   {"\x1b]", "\x1b\\"}, {"\x1bP", "\x1b\\"},      {"\x1b_", "\x1b\\"},
        {"\x1b^", "\x1b\\"}, {"\x1bX", "\x07"},   {"\xc2\x9d", "\xc2\x9c"}, {"\xc2\x90", "\x07"},
    };
    const int chosen = kind % 12;
    if (chosen == 0) return "\x1b[" + csi;
    if (chosen == 1) return "\xc2\x9b" + csi;
    if (chosen < 10) return kStrings[chosen - 2][0] + text + kStrings[chosen - 2][1];
    if (chosen == 10) {
        return "\x1bO" + within(body.substr(0, 1), 0x20, 0x7E) + (body.empty() ? "P" : "");
    }
    return "\x1b[M" + within(body.substr(0, 3) + "   ", 0x20, 0x7E).substr(0, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string cuts = input.substr(0, 4);
    const std::string bytes = input.substr(1);

    for (const std::string& key : keysOf(bytes, cuts)) {
        if (!isKeyPollText(key)) fail("a key press that is no key-poll text", bytes);
        // The commands are printable characters, which must have been typed as that very byte
        // (a character beyond ASCII is its code page byte, never one of these).
        if (key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F &&
            bytes.find(key[0]) == std::string::npos) {
            fail("a key that was never typed", bytes);
        }
    }

    const std::string sequence = sequenceOf(data[0], bytes) + "z";
    const std::vector<std::string> keys = keysOf(sequence, cuts);
    if (keys.size() != 2 || keys[0].size() != 2 || keys[0][0] != '\0' || keys[1] != "z") {
        fail("a sequence that a terminal sends is not one key without a character", sequence);
    }
    return 0;
}
