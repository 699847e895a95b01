// The kit's sounds, synthesised: 16-bit PCM mono WAV files.
#pragma once

#include <string>
#include <vector>

class Kit;

inline constexpr int kSoundRate = 22050;

/// A sound being synthesised: samples in -1..1 at kSoundRate.
using Samples = std::vector<float>;

/// The RIFF/WAVE bytes of 16-bit PCM mono samples (clipped to -1..1).
std::string wavBytes(const Samples& samples, int rate = kSoundRate);
/// A music loop of about seconds, for a feature's music or a clip's sound track; the seed picks
/// the tune and its key.
Samples musicLoop(int seed, double seconds);
/// The seed's tune in the given key (its tonic in semitones from A4).
Samples musicLoop(int seed, double seconds, int key);

void makeSounds(Kit& kit);
