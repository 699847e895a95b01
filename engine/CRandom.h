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
    bool chance(int percent);

    /// One step of the generator: 16807 * state mod (2^31 - 1) in 32-bit arithmetic.
    static std::uint32_t next(std::uint32_t state);

private:
    std::uint32_t m_state = 1;
};
