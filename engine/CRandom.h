// The engine's random generator: Park-Miller minimal standard (16807, 2^31 - 1).
#pragma once

#include <cstdint>

class CRandom {
public:
    explicit CRandom(std::uint32_t seed = 1) { setSeed(seed); }

    /// A seed of 0 (or a multiple of the modulus) would stick at 0, so it becomes 1.
    void setSeed(std::uint32_t seed);
    std::uint32_t getState() const { return m_state; }

    /// Advances the state and returns state mod n; 0 without advancing when n is 0.
    std::uint32_t random(std::uint32_t n);
    /// random(trunc(max * resolution)) / resolution; a resolution of 0 means 1000.
    float randomReal(float max, int resolution = 0);
    /// random(100) < percent.
    bool chance(int percent) { return static_cast<int>(random(100)) < percent; }

    /// One step of the generator: 16807 * state mod (2^31 - 1) in 32-bit arithmetic.
    static std::uint32_t next(std::uint32_t state);

private:
    std::uint32_t m_state = 1;
};

// The draws are inline: the rules draw dozens of times a play, mostly over a constant range,
// which then costs no division.

/// Carta's partial products: 16807 * state as two 16-bit halves, folded back modulo 2^31 - 1.
inline std::uint32_t CRandom::next(std::uint32_t state)
{
    std::uint32_t lo = 16807u * (state & 0xFFFFu);
    const std::uint32_t hi = 16807u * (state >> 16);
    lo += (hi & 0x7FFFu) << 16;
    lo += hi >> 15;
    return (lo & 0x7FFFFFFFu) + (lo >> 31);
}

inline std::uint32_t CRandom::random(std::uint32_t n)
{
    if (n == 0)
        return 0;
    m_state = next(m_state);
    return m_state % n;
}
