// Park-Miller minimal standard generator with Carta's 32-bit partial products.
#include "engine/CRandom.h"

void CRandom::setSeed(std::uint32_t seed)
{
    seed %= 0x7FFFFFFFu;
    m_state = seed == 0 ? 1 : seed;
}

std::uint32_t CRandom::next(std::uint32_t state)
{
    std::uint32_t lo = 16807u * (state & 0xFFFFu);
    const std::uint32_t hi = 16807u * (state >> 16);
    lo += (hi & 0x7FFFu) << 16;
    lo += hi >> 15;
    return (lo & 0x7FFFFFFFu) + (lo >> 31);
}

std::uint32_t CRandom::random(std::uint32_t n)
{
    if (n == 0)
        return 0;
    m_state = next(m_state);
    return m_state % n;
}

float CRandom::randomReal(float max, int resolution)
{
    if (resolution == 0)
        resolution = 1000;
    const float scaled = max * static_cast<float>(resolution);
    const std::uint32_t range = scaled > 0.0f ? static_cast<std::uint32_t>(scaled) : 0u;
    return static_cast<float>(random(range)) / static_cast<float>(resolution);
}

bool CRandom::chance(int percent)
{
    return static_cast<int>(random(100)) < percent;
}
