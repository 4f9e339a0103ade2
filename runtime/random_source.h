// The random source: a 24-bit linear congruential generator whose values, over 2^24, are exact
// in single precision. One lives for the whole run; every draw of the program moves it on.
#pragma once

#include <cstdint>

namespace vm {

inline constexpr int kRandomBits = 24;
inline constexpr std::uint32_t kRandomStart = 327680;  // state when the program starts

struct RandomSource {
    std::uint32_t state = kRandomStart;  // 0 to 2^24 - 1
};

// Moves the random source on by its 24-bit linear congruential step.
inline std::uint32_t advanceRandom(RandomSource& random) {
    constexpr std::uint64_t kMultiplier = 16598013;
    constexpr std::uint64_t kIncrement = 12820163;
    constexpr std::uint64_t kModulus = 1ull << kRandomBits;
    random.state = static_cast<std::uint32_t>((random.state * kMultiplier + kIncrement) % kModulus);
    return random.state;
}
// The next value of the random source, in [0, 1): the new state over 2^24, exact in single
// precision.
inline float randomUnit(RandomSource& random) {
    return static_cast<float>(advanceRandom(random)) / static_cast<float>(1u << kRandomBits);
}
// INT(r * n + k) for a fresh random value r, formed in double precision.
inline double drawInt(RandomSource& random, double n, double k) {
    const double value = static_cast<double>(randomUnit(random)) * n + k;
    // The floor, without a library call.
    const double truncated = static_cast<double>(static_cast<std::int64_t>(value));
    return truncated > value ? truncated - 1 : truncated;
}
// The same draw for whole n and k from 0 to 2^28, in integers: r * n is then exact in double,
// so its floor is the state times n shifted down by 24 bits.
inline std::uint64_t drawWhole(RandomSource& random, std::uint64_t n, std::uint64_t k) {
    return ((static_cast<std::uint64_t>(advanceRandom(random)) * n) >> kRandomBits) + k;
}
// Reseeds from a value: the two upper 16-bit groups of its double's bits, exclusive-or'd,
// become the state's upper 16 bits; its lowest 8 bits stay.
void seedRandom(RandomSource& random, double value);

}  // namespace vm
