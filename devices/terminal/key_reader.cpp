// The key reader: bytes taken one by one, the sequences the terminal lists matched, characters
// in the locale's set decoded, and reads given back.
#include "devices/terminal/key_reader.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace vm {

namespace {

constexpr unsigned char kEscape = 27;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The 8-bit controls that begin or end what a terminal sends (DCS, SOS, CSI, ST, OSC, PM, APC):
// as raw bytes they are no UTF-8, but a terminal in 8-bit mode sends them so, and they are read as
// those controls.
bool isRawControl(int byte) {
    return byte == 0x90 || byte == 0x98 || (byte >= 0x9B && byte <= 0x9F);
}

}  // namespace

KeyReader::KeyReader(std::vector<KeyString> keys, bool utf8, int escapeDelayMs)
    : utf8_(utf8), escapeDelayMs_(escapeDelayMs) {
    for (KeyString& key : keys) {
        if (key.bytes.size() >= 2) keys_.push_back(std::move(key));
    }
}

void KeyReader::giveBack(const KeyRead& read) {
    if (read.kind != KeyRead::Kind::nothing) givenBack_.push_front(read);
}

void KeyReader::clear() {
    givenBack_.clear();
    bytes_.clear();
}

int KeyReader::nextByte(int waitMs, const MoreBytes& more) {
    if (bytes_.empty()) {
        const std::string came = more(waitMs);
        bytes_.insert(bytes_.end(), came.begin(), came.end());
        if (bytes_.empty()) return -1;
    }
    const int byte = bytes_.front();
    bytes_.pop_front();
    return byte;
}

int KeyReader::listedKey(const MoreBytes& more) {
    std::size_t length = 1;  // the held bytes looked at
    std::size_t matched = 0;
    int code = 0;
    for (;;) {
        bool longer = false;  // a listed sequence goes on beyond the bytes looked at
        for (const KeyString& key : keys_) {
            if (key.bytes.size() < length ||
                !std::equal(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length),
                            key.bytes.begin(), [](unsigned char held, char listed) {
                                return held == static_cast<unsigned char>(listed);
                            })) {
                continue;
            }
            if (key.bytes.size() == length) {
                matched = length;
                code = key.code;
            } else {
                longer = true;
            }
        }
        if (!longer) break;
        if (bytes_.size() == length) {
            const std::string came = more(escapeDelayMs_);
            if (came.empty()) break;
            bytes_.insert(bytes_.end(), came.begin(), came.end());
        }
        ++length;
    }
    if (matched == 0) return 0;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(matched));
    return code;
}

long KeyReader::character(int first, const MoreBytes& more) {
    if (first < 0x80) return first;
    // The byte at `index` of the held ones, waited for when it has not come yet; -1 for none.
    auto heldByte = [this, &more](std::size_t index) -> int {
        if (index >= bytes_.size()) {
            const std::string came = more(escapeDelayMs_);
            bytes_.insert(bytes_.end(), came.begin(), came.end());
            if (index >= bytes_.size()) return -1;
        }
        return bytes_[index];
    };
    if (utf8_) {
        if (isRawControl(first)) return first;
        std::size_t length = 0;
        long code = 0;
        if (first >= 0xC2 && first <= 0xDF) {
            length = 2;
            code = first & 0x1F;
        } else if (first >= 0xE0 && first <= 0xEF) {
            length = 3;
            code = first & 0x0F;
        } else if (first >= 0xF0 && first <= 0xF4) {
            length = 4;
            code = first & 0x07;
        } else {
            return -1;
        }
        for (std::size_t i = 0; i + 1 < length; ++i) {
            const int byte = heldByte(i);
            if (byte < 0 || !isContinuation(static_cast<unsigned char>(byte))) return -1;
            // The second byte also rules out the too-long forms, the surrogates and what lies
            // beyond U+10FFFF.
            if (i == 0 && ((first == 0xE0 && byte < 0xA0) || (first == 0xED && byte >= 0xA0) ||
                           (first == 0xF0 && byte < 0x90) || (first == 0xF4 && byte >= 0x90))) {
                return -1;
            }
            code = (code << 6) | (byte & 0x3F);
        }
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length - 1));
        return code;
    }
    std::string sequence(1, static_cast<char>(first));
    for (;;) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t taken = std::mbrtowc(&wide, sequence.data(), sequence.size(), &state);
        if (taken == static_cast<std::size_t>(-1)) return -1;
        if (taken != static_cast<std::size_t>(-2)) {
            bytes_.erase(bytes_.begin(),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(sequence.size() - 1));
            return static_cast<long>(wide);
        }
        const int byte = heldByte(sequence.size() - 1);
        if (byte < 0) return -1;
        sequence.push_back(static_cast<char>(byte));
    }
}

KeyRead KeyReader::read(int waitMs, const MoreBytes& more) {
    if (!givenBack_.empty()) {
        const KeyRead read = givenBack_.front();
        givenBack_.pop_front();
        return read;
    }
    for (;;) {
        if (bytes_.empty()) {
            const std::string came = more(waitMs);
            if (came.empty()) return {};
            bytes_.insert(bytes_.end(), came.begin(), came.end());
        }
        // An Escape is told apart from the start of a sequence by a wait for the byte after it.
        if (bytes_.size() == 1 && bytes_.front() == kEscape) {
            const std::string came = more(escapeDelayMs_);
            bytes_.insert(bytes_.end(), came.begin(), came.end());
        }
        if (const int code = listedKey(more); code != 0) return {KeyRead::Kind::keyCode, code};
        const int first = nextByte(0, more);
        const long code = character(first, more);
        if (code >= 0) return {KeyRead::Kind::character, static_cast<int>(code)};
        // The byte is dropped; what follows it is read at once, if it has come.
        waitMs = 0;
    }
}

}  // namespace vm
