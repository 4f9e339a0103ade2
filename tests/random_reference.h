// A reference random source for the composer's tests, written from the generator's formula and
// independent of the console's own: the same 24-bit state, the same draws INT(r * n + k).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vm::test {

class ReferenceRandom {
public:
    explicit ReferenceRandom(std::uint32_t state) : state_(state) {}

    // x = (x * 16598013 + 12820163) mod 2^24, r = x / 2^24; a 24-bit x divided by 2^24 is exact
    // in single precision, so r needs no rounding.
    double unit() {
        state_ = static_cast<std::uint32_t>(
            (static_cast<std::uint64_t>(state_) * 16598013u + 12820163u) % (1u << 24));
        return static_cast<double>(state_) / 16777216.0;
    }
    double draw(double n, double k) { return std::floor(unit() * n + k); }
    std::uint32_t state() const { return state_; }
    // The state after `count` more values.
    std::uint32_t stateAfter(int count) const {
        ReferenceRandom copy(*this);
        for (int i = 0; i < count; ++i) copy.unit();
        return copy.state();
    }

private:
    std::uint32_t state_;
};

// One draw INT(r * n + k) that must give `wanted`.
struct Draw {
    double n, k, wanted;
};

// The first state from which the draws come out as listed, in order.
inline std::optional<std::uint32_t> stateGiving(const std::vector<Draw>& draws) {
    for (std::uint32_t start = 0; start < (1u << 24); ++start) {
        ReferenceRandom random(start);
        bool all = true;
        for (const Draw& d : draws) {
            if (random.draw(d.n, d.k) != d.wanted) {
                all = false;
                break;
            }
        }
        if (all) return start;
    }
    return std::nullopt;
}

// The first state from which `accept` (given a fresh generator at that state) says yes.
template <typename Accept>
std::optional<std::uint32_t> stateWhere(Accept accept) {
    for (std::uint32_t start = 0; start < (1u << 24); ++start) {
        ReferenceRandom random(start);
        if (accept(random)) return start;
    }
    return std::nullopt;
}

}  // namespace vm::test
