// Arbitrary bytes as a vocabulary file, read item by item until the reader reports the end.
// Every item must obey the item rule's promises, and the reading must end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/fatal.h"
#include "vocabulary/text_file.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& item) {
    std::fprintf(stderr, "item reader: %s (item of %zu bytes)\n", what, item.size());
    std::abort();
}

// The byte the next item starts with, seen from the raw data: the reader skips spaces, NUL bytes
// and stray line feeds (with a carriage return right behind one) before an item.
int firstByteOfItem(const std::uint8_t* data, std::size_t size, std::size_t at) {
    auto skipNul = [&] {
        while (at < size && data[at] == 0) ++at;
    };
    for (;;) {
        skipNul();
        if (at >= size || data[at] == 26) return -1;
        if (data[at] == ' ') {
            ++at;
        } else if (data[at] == '\n') {
            ++at;
            skipNul();
            if (at < size && data[at] == '\r') ++at;
        } else {
            return data[at];
        }
    }
}

// Where the reader stands in the raw data: a byte it holds back was the last one taken.
std::size_t readerOffset(vm::TextFile& file) {
    const long told = std::ftell(file.stream.get());
    return static_cast<std::size_t>(told) - (file.lookahead >= 0 ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen wants a buffer of at least one byte
    std::string bytes(reinterpret_cast<const char*>(data), size);
    vm::TextFile file;
    file.stream.reset(fmemopen(bytes.data(), bytes.size(), "rb"));
    if (!file.stream) return 0;

    // Every item but an empty one takes at least one byte, and an empty one ends at a comma or a
    // line end, so a file of n bytes holds at most n + 1 items.
    const std::size_t mostItems = size + 1;
    std::size_t items = 0;
    try {
        for (;;) {
            const int first = file.atEnd && file.lookahead < 0
                                  ? -1
                                  : firstByteOfItem(data, size, readerOffset(file));
            const std::string item = vm::readItem(file);
            if (first == -1) fail("an item after the end of the file", item);
            if (++items > mostItems) fail("more items than the file can hold", item);
            if (item.find('\0') != std::string::npos) fail("a NUL byte in an item", item);
            if (item.find('\x1a') != std::string::npos) fail("a Ctrl-Z in an item", item);
            if (first == '"') {
                if (item.find('"') != std::string::npos) fail("a quote inside a quoted item", item);
                continue;
            }
            if (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
                fail("an unquoted item starting with a space or tab", item);
            }
            if (!item.empty() && item.back() == ' ')
                fail("an unquoted item ending in a space", item);
            if (item.find_first_of(",\r") != std::string::npos) {
                fail("an unquoted item holding a comma or carriage return", item);
            }
            if (item.find('\n') != std::string::npos)
                fail("an unquoted item holding a line feed", item);
        }
    } catch (const vm::FatalStop& stop) {
        if (stop.message != "Input past end of file") fail(stop.message.c_str(), {});
    }
    return 0;
}
