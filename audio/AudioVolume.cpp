// The volume rules of the audio device and its sounds.
#include "audio/AudioVolume.h"

#include <cmath>

namespace {
constexpr double kStepPerVolume = 33.33;
}

std::int32_t attenuationForVolume(int volume)
{
    if (volume <= 0)
        return kSilentAttenuation;
    if (volume > 100)
        volume = 100;
    return static_cast<std::int32_t>(volume * kStepPerVolume - 3333.0);
}

std::int32_t masterAttenuation(int volume)
{
    if (volume < 0 || volume > 100)
        volume = 100;
    return static_cast<std::int32_t>(-(100 - volume) * kStepPerVolume);
}

float gainForAttenuation(float attenuation)
{
    if (attenuation <= static_cast<float>(kSilentAttenuation))
        return 0.0f;
    if (attenuation >= 0.0f)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}
