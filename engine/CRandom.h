// The engine's random generator: Park-Miller minimal standard (16807, 2^31 - 1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

class CRandom {
public:
    explicit CRandom(std::uint32_t seed = 1) { setSeed(seed); }

    /// A seed of 0 (or a multiple of the modulus) would stick at 0, so it becomes 1.
    void setSeed(std::uint32_t seed);
    std::uint32_t getState() const { return reduce(m_state); }

    /// Advances the state and returns state mod n; 0 without advancing when n is 0.
    std::uint32_t random(std::uint32_t n);
    /// random(trunc(max * resolution)) / resolution; a resolution of 0 means 1000.
    float randomReal(float max, int resolution = 0);
    /// N draws over the same range, as N calls of random(n) give them. The N states are each
    /// worked out from the state now (times 16807^k), not one from another, so a search that
    /// draws several stops a try waits for one step of the generator a try, not N.
    template <std::size_t N> std::array<std::uint32_t, N> randomEach(std::uint32_t n);
    /// random(100) < percent.
    bool chance(int percent) { return static_cast<int>(random(100)) < percent; }

    /// One step of the generator: 16807 * state mod (2^31 - 1).
    static std::uint32_t next(std::uint32_t state);

private:
    /// 16807^k modulo 2^31 - 1.
    static constexpr std::uint32_t power(std::size_t k)
    {
        std::uint64_t p = 1;
        for (std::size_t i = 0; i < k; ++i)
            p = p * 16807u % 0x7FFFFFFFu;
        return static_cast<std::uint32_t>(p);
    }
    /// 16807 * state folded once modulo 2^31 - 1: congruent to the next state and, for a state
    /// below 2^32, below 2^31 + 2^16.
    static std::uint32_t step(std::uint32_t state);
    /// A folded value below 2^32 brought to the state it stands for (2^31 - 1 itself stays; no
    /// state is ever 0 modulo 2^31 - 1).
    static std::uint32_t reduce(std::uint32_t folded);

    // The state as the last step left it, folded once: the next draw multiplies it as it is, so
    // the chain from one draw to the next is a product and one fold, and the second fold that
    // gives the drawn value is off that chain.
    std::uint32_t m_state = 1;
};

// The draws are inline: the rules draw dozens of times a play, mostly over a constant range,
// which then costs no division.

/// The 64-bit product folded twice modulo 2^31 - 1 (2^31 is 1 there). For every 32-bit state
/// this gives what the generator's 32-bit form has always given (Carta's partial products,
/// 16807 * low half plus 16807 * high half folded in), with fewer operations.
inline std::uint32_t CRandom::step(std::uint32_t state)
{
    const std::uint64_t product = std::uint64_t{ state } * 16807u;
    return static_cast<std::uint32_t>((product & 0x7FFFFFFFu) + (product >> 31));
}

inline std::uint32_t CRandom::reduce(std::uint32_t folded)
{
    return (folded & 0x7FFFFFFFu) + (folded >> 31);
}

inline std::uint32_t CRandom::next(std::uint32_t state)
{
    return reduce(step(state));
}

inline std::uint32_t CRandom::random(std::uint32_t n)
{
    if (n == 0)
        return 0;
    m_state = step(m_state);
    return reduce(m_state) % n;
}

template <std::size_t N>
std::array<std::uint32_t, N> CRandom::randomEach(std::uint32_t n)
{
    std::array<std::uint32_t, N> values{};
    if (n == 0)
        return values;
    // A folded state below 2^32 times a power below 2^31 is below 2^63: folded once it is below
    // 2^31 + 2^32, folded twice below 2^32 again, congruent to the state k steps on.
    const std::uint64_t state = m_state;
    const auto stepsOn = [state](std::uint32_t multiplier) {
        const std::uint64_t product = state * multiplier;
        const std::uint64_t once = (product & 0x7FFFFFFFu) + (product >> 31);
        return static_cast<std::uint32_t>((once & 0x7FFFFFFFu) + (once >> 31));
    };
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((values[K] = reduce(stepsOn(power(K + 1))) % n), ...);
    }(std::make_index_sequence<N>{});
    m_state = stepsOn(power(N));
    return values;
}
