// The random source's seed taken from a value's bit pattern.
#include "runtime/random_source.h"

#include <cstring>

namespace vm {

void seedRandom(RandomSource& random, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
    const std::uint32_t middle = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
    random.state = ((high ^ middle) << 8) | (random.state & 0xFF);
}

}  // namespace vm
