// The volume rules: volumes 0 to 100 as attenuations in hundredths of a decibel, and their gains.
#pragma once

#include <cstdint>

/// Attenuation of silence, in hundredths of a decibel.
inline constexpr std::int32_t kSilentAttenuation = -10000;
/// Attenuation of the quietest audible volume step (volume 0 of the master scale).
inline constexpr std::int32_t kQuietAttenuation = -3333;

/// A sound volume 0 to 100 as an attenuation: v x 33.33 - 3333, truncated; 0 is silence.
std::int32_t attenuationForVolume(int volume);
/// The master volume 0 to 100 (anything else counts as 100) as -(100 - m) x 33.33, truncated.
std::int32_t masterAttenuation(int volume);
/// The linear gain of an attenuation: 10^(att / 2000); silence and below give 0.
float gainForAttenuation(float attenuation);
