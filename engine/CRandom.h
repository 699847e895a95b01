// The engine's random generator: Park-Miller minimal standard (16807, 2^31 - 1).
#pragma once

#include <cstdint>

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
    /// random(100) < percent.
    bool chance(int percent) { return static_cast<int>(random(100)) < percent; }

    /// One step of the generator: 16807 * state mod (2^31 - 1).
    static std::uint32_t next(std::uint32_t state);

private:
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
