// Park-Miller minimal standard generator: seeding and real-valued draws.
#include "engine/CRandom.h"

// Brings seeds into the range 1 to 2^31 - 2 and derives real-valued draws from integer ones.
void CRandom::setSeed(std::uint32_t seed)
{
    seed %= 0x7FFFFFFFu;
    m_state = seed == 0 ? 1 : seed;
}

float CRandom::randomReal(float max, int resolution)
{
    if (resolution == 0)
        resolution = 1000;
    const float scaled = max * static_cast<float>(resolution);
    // A max of 2.5 at resolution 1000 gives range 2500, so results run from 0 to 2.499; a max of 0
    // or less gives 0 without advancing the state.
    const std::uint32_t range = scaled > 0.0f ? static_cast<std::uint32_t>(scaled) : 0u;
    return static_cast<float>(random(range)) / static_cast<float>(resolution);
}
