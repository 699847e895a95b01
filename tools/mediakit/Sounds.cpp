// Sound synthesis: tones with envelopes, noise bursts, chirps, jingles and music loops.
#include "tools/mediakit/Sounds.h"

#include "tools/mediakit/Kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// The waveforms waveAt can produce; addTone's callers pick one for its timbre.
enum class Wave { Sine, Square, Saw, Triangle };

// Rounds down to whole samples. A start and a length converted separately can thus come out one
// sample shorter than their sum converted at once.
std::size_t samplesFor(double seconds)
{
    return static_cast<std::size_t>(seconds * kSoundRate);
}

// phase counts cycles, not radians, and only its fraction matters, so callers may let it grow. The
// square wave is held to 0.6 because at full height it would sound much louder than the others.
double waveAt(Wave wave, double phase)
{
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(2 * M_PI * p);
    case Wave::Square: return p < 0.5 ? 0.6 : -0.6;
    case Wave::Saw: return 2 * p - 1;
    // Starts at 1, falls to -1 at half a cycle and climbs back. The jump from silence to that peak
    // is hidden by addTone's attack.
    case Wave::Triangle: return 4 * std::fabs(p - 0.5) - 1;
    }
    return 0;
}

// Adds a tone gliding from f0 to f1 Hz, starting at start seconds, with a quick attack and exponential decay.
void addTone(Samples& out, double start, double seconds, double f0, double f1, double volume, Wave wave = Wave::Sine,
             double decay = 4.0)
{
    // The buffer grows when needed and never shrinks, and the tone is added to what is there.
    // Tones can therefore overlap and be added in any order.
    const std::size_t first = samplesFor(start), count = samplesFor(seconds);
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundRate, k = t / seconds;
        const double f = f0 + (f1 - f0) * k;
        // Phase is summed sample by sample because the frequency moves. Multiplying the current
        // frequency by the time would overshoot: a glide from 400 to 1600 Hz would end up sounding
        // at 2800.
        phase += f / kSoundRate;
        // Three factors: a 5 ms ramp from zero against a click at the start, a decay, and a curve
        // that reaches zero at the end against a click there. The decay is measured over the
        // tone's whole length and not per second, so 4 leaves about 2% by the end whether the tone
        // is long or short.
        const double envelope = std::min(1.0, t * 200) * std::exp(-decay * k) * (1 - k * k * k);
        out[first + i] += static_cast<float>(volume * envelope * waveAt(wave, phase));
    }
}

// Deterministic noise so that a rebuild gives the same bytes.
struct Noise {
    std::uint32_t state;
    double next()
    {
        // A linear congruential generator that relies on unsigned wraparound at 32 bits. The top
        // 24 bits are used because the low bits of such a generator repeat quickly; dividing by
        // 2^23 and taking off 1 gives values from -1 to just under 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

void addNoise(Samples& out, double start, double seconds, double volume, double smoothing, std::uint32_t seed,
              double decay = 6.0)
{
    const std::size_t first = samplesFor(start), count = samplesFor(seconds);
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    Noise noise{seed};
    double low = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double k = static_cast<double>(i) / count;
        // A one-pole low-pass filter: low moves part of the way to each new value. A smoothing of
        // 1 would pass the noise unchanged, while small values make it duller and also quieter, as
        // with the 0.08 in whirr.
        low += (noise.next() - low) * smoothing;
        out[first + i] += static_cast<float>(volume * low * std::exp(-decay * k));
    }
}

double noteHz(int semitonesFromA4)
{
    // Twelve semitones double the frequency: 12 gives 880 Hz, -12 gives 220 and 3 about 523.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A run of notes (semitones from A4), each step seconds long.
void addMelody(Samples& out, double start, double step, const std::vector<int>& notes, double volume, Wave wave)
{
    // A note of -100 or less is a rest, which is silent but still takes up its step. Each tone
    // lasts 1.6 steps and so rings on under the next one; the last runs 0.6 of a step past the end
    // of the run.
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i] > -100)
            addTone(out, start + i * step, step * 1.6, noteHz(notes[i]), noteHz(notes[i]), volume, wave, 3.0);
}

// A falling thump with a short burst of noise on its front. pitch moves only the thump, so the
// reels' 1.0, 0.94 and 0.88 go down in tone with the same knock.
Samples clunk(double pitch)
{
    Samples s;
    addTone(s, 0, 0.18, 140 * pitch, 60 * pitch, 0.7, Wave::Sine, 6);
    addNoise(s, 0, 0.06, 0.5, 0.5, 7, 8);
    return s;
}

Samples chime(const std::vector<int>& notes, double step, Wave wave = Wave::Triangle)
{
    Samples s;
    addMelody(s, 0, step, notes, 0.45, wave);
    return s;
}

Samples whirr(double seconds, std::uint32_t seed)
{
    Samples s;
    // Zero decay keeps the level steady over the whole length.
    addNoise(s, 0, seconds, 0.5, 0.08, seed, 0.0);
    for (std::size_t i = 0; i < s.size(); ++i)   // the clatter of the reel bands, 25 per second
        s[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * M_PI * 25.0 * i / kSoundRate));
    return s;
}

// A train of clicks from startRate to endRate per second. Each click is a bright snap over a
// short low knock, loud enough to stand with the other effects; the sound lasts exactly seconds,
// so a steady train loops with its last interval as long as the others.
Samples ticks(double seconds, double startRate, double endRate)
{
    Samples s;
    double t = 0;
    while (t < seconds) {
        // The rate is worked out afresh at each click, and its inverse is the wait for the next.
        // Both rates must be above zero, or t would not move forward and the loop would not end.
        const double rate = startRate + (endRate - startRate) * (t / seconds);
        const double length = std::min(0.07, 0.8 / rate);   // a click ends before the next
        addTone(s, t, length, 1800, 1200, 0.9, Wave::Square, 6);
        addTone(s, t, length * 0.85, 320, 160, 0.6, Wave::Sine, 6);
        t += 1.0 / rate;
    }
    // Cuts any tail past the end and fills up with silence. At 8 per second for 1 second the last
    // click starts at 0.875, and the padding completes its interval of 0.125.
    s.resize(samplesFor(seconds), 0.0f);
    return s;
}

// A higher pitch also brightens the noise, since it scales the smoothing, and starts the boom
// higher; the boom falls to 35 Hz in any case.
Samples blast(std::uint32_t seed, double pitch)
{
    Samples s;
    addNoise(s, 0, 1.2, 0.9, 0.15 * pitch, seed, 5);
    addTone(s, 0, 0.6, 90 * pitch, 35, 0.6, Wave::Sine, 5);
    return s;
}

Samples cashRegister()
{
    Samples s;
    addNoise(s, 0, 0.12, 0.6, 0.6, 3, 10);
    // The two bells start 0.1 s in, just before the drawer's burst of noise has ended.
    addTone(s, 0.1, 0.9, 2637, 2637, 0.35, Wave::Sine, 3);
    addTone(s, 0.1, 0.9, 3520, 3520, 0.25, Wave::Sine, 3);
    return s;
}

Samples fanfare(double scale)
{
    Samples s;
    addMelody(s, 0, 0.12 * scale, {3, 7, 10, 15, -200, 10, 15}, 0.35, Wave::Square);
    // The same run an octave lower, note for note, with its rest in the same place; the two lists
    // must stay the same length to end together.
    addMelody(s, 0, 0.12 * scale, {-9, -5, -2, 3, -200, -2, 3}, 0.25, Wave::Triangle);
    return s;
}

Samples descending()
{
    Samples s;
    addMelody(s, 0, 0.22, {5, 4, 3, 2}, 0.4, Wave::Saw);
    return s;
}

} // namespace

std::string wavBytes(const Samples& samples, int rate)
{
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::string& out, std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes per sample. The RIFF size below adds 36 because it counts the 44-byte header
    // without its first 8 bytes.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);                                    // PCM
    put16(out, 1);                                    // mono
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float sample : samples)
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32000)));
    return out;
}

// Derives the key from the seed, so that the tunes also differ in pitch: seeds 0, 1 and 2 play at
// -5, -3 and -1 semitones from A4.
Samples musicLoop(int seed, double seconds)
{
    return musicLoop(seed, seconds, -5 + seed * 2);
}

Samples musicLoop(int seed, double seconds, int key)
{
    // Four-bar chord loops over a steady beat.
    static const std::vector<std::vector<int>> kTunes = {
        {0, 3, 7, 12, 7, 3, 5, 8, 12, 8, 5, 3, 2, 5, 7, 2},
        {0, 4, 7, 9, 7, 4, 2, 5, 9, 5, 2, 4, 7, 11, 12, 7},
        {0, 7, 3, 7, 5, 8, 3, 8, -2, 5, 2, 5, 0, 3, 7, 12},
    };
    const std::vector<int>& tune = kTunes[static_cast<std::size_t>(seed) % kTunes.size()];
    const double step = 0.25;
    Samples s;
    // Only whole steps are played. At 0.25 s each, 8 seconds make 32 steps, which is a tune of
    // sixteen notes twice through.
    const int steps = static_cast<int>(seconds / step);
    for (int i = 0; i < steps; ++i) {
        const int note = tune[static_cast<std::size_t>(i) % tune.size()] + key;
        addTone(s, i * step, step * 1.2, noteHz(note), noteHz(note), 0.22, Wave::Square, 2.5);
        // The bass plays every other step, two octaves under the melody, and lasts until its next
        // note.
        if (i % 2 == 0)
            addTone(s, i * step, step * 2, noteHz(note - 24), noteHz(note - 24), 0.3, Wave::Triangle, 2);
        if (i % 4 == 0)
            addTone(s, i * step, 0.12, 120, 45, 0.5, Wave::Sine, 6);    // kick
        if (i % 4 == 2)
            addNoise(s, i * step, 0.1, 0.3, 0.7, static_cast<std::uint32_t>(i), 10);   // snare
    }
    // This also cuts the tail of the last note, which runs 0.05 s past its step.
    s.resize(samplesFor(steps * step));   // an exact number of beats loops without a gap
    return s;
}

void makeSounds(Kit& kit)
{
    struct Sound { const char* member; std::function<Samples()> make; };
    // Each entry pairs a member name with a recipe that runs only when it is saved. The jackpot
    // sound mixes four fanfares by hand, each slower than the last and 1.2 s apart, and so grows
    // its buffer before adding; the slowest lasts about 1.19 s and just fits its slot.
    const Sound sounds[] = {
        {"CollatedShowAmount.wav", [] { return fanfare(1.2); }},
        {"LootShootMusic.wav", [] { return musicLoop(1, 8); }},
        {"TrailHeld.wav", [] { return chime({12, 19}, 0.15); }},
        {"reel1.wav", [] { return clunk(1.0); }},
        {"reel2.wav", [] { return clunk(0.94); }},
        {"reel3.wav", [] { return clunk(0.88); }},
        {"CashREG.wav", cashRegister},
        {"StartPress.wav", [] { Samples s = clunk(1.6); addTone(s, 0.02, 0.15, 880, 1320, 0.3, Wave::Square); return s; }},
        {"JustReelSpin.wav", [] { return whirr(2.0, 11); }},
        {"NudgeTune.wav", [] { return chime({0, 4, 7, 4, 0, 7, 12}, 0.1, Wave::Square); }},
        {"NudgeReel1.wav", [] { return clunk(1.2); }},
        {"NudgeReel2.wav", [] { return clunk(1.1); }},
        {"NudgeReel3.wav", [] { return clunk(1.0); }},
        {"ReelWin.wav", [] { return chime({7, 12, 16, 19, 24}, 0.09, Wave::Square); }},
        {"TrailWin.wav", [] { return fanfare(1.0); }},
        {"FeatureIntro.wav", [] { Samples s; addNoise(s, 0, 1.5, 0.4, 0.3, 5, 1); addMelody(s, 1.2, 0.15, {0, 4, 7, 12}, 0.4, Wave::Saw); return s; }},
        {"FeatureSelection.wav", [] { Samples s; addTone(s, 0, 0.25, 400, 1600, 0.4, Wave::Triangle); return s; }},
        {"CashGrabMusic.wav", [] { return musicLoop(0, 8); }},
        {"CashGrab_GetCoin.wav", [] { return chime({24, 31}, 0.07, Wave::Sine); }},
        {"CashGrab_TryAgain.wav", descending},
        {"CashGrab_MissCoin.wav", [] { Samples s; addTone(s, 0, 0.4, 110, 90, 0.5, Wave::Saw, 2); return s; }},
        {"CashGrab_GameOver.wav", [] { Samples s; addMelody(s, 0, 0.35, {-2, -3, -4, -5}, 0.45, Wave::Saw); return s; }},
        {"TorbelleMusic.wav", [] { return musicLoop(2, 8); }},
        {"JackpotReelWin.wav", [] { Samples s; for (int i = 0; i < 4; ++i) { Samples f = fanfare(1.0 + i * 0.1); s.resize(std::max(s.size(), samplesFor(i * 1.2) + f.size())); for (std::size_t k = 0; k < f.size(); ++k) s[samplesFor(i * 1.2) + k] += f[k]; } return s; }},
        {"Torbelle_CashWin.wav", [] { Samples s = chime({24, 28, 31, 36}, 0.06, Wave::Sine); return s; }},
        {"Torbelle_Arrow.wav", [] { Samples s; addTone(s, 0, 0.5, 300, 1500, 0.4, Wave::Saw, 1); addNoise(s, 0, 0.5, 0.2, 0.2, 9, 2); return s; }},
        {"Torbelle_End.wav", [] { Samples s; addTone(s, 0, 2.0, 98, 96, 0.6, Wave::Sine, 2); addTone(s, 0, 2.0, 147, 145, 0.3, Wave::Sine, 3); return s; }},
        {"Torbelle_Spin.wav", [] { return ticks(2.0, 20, 20); }},
        {"Torbelle_SpinStopping.wav", [] { return ticks(1.5, 20, 4); }},
        {"Torbelle_PressStart.WAV", [] { return chime({0, 7, 12, 7, 12, 19}, 0.12, Wave::Square); }},
        {"Reelgamble.wav", [] { return ticks(1.0, 8, 8); }},
        {"Reelgamble_win.wav", [] { return chime({12, 16, 19, 24}, 0.08, Wave::Square); }},
        {"Reelgamble_lose.wav", descending},
        {"TrailBonusPickNoise.wav", [] { Samples s; addTone(s, 0, 0.08, 1200, 1500, 0.4, Wave::Square, 6); return s; }},
        {"TrailBonusSelectNoise.wav", [] { return chime({12, 24}, 0.1, Wave::Square); }},
        {"HoldReel1.wav", [] { return chime({7}, 0.12, Wave::Square); }},
        {"HoldReel2.wav", [] { return chime({9}, 0.12, Wave::Square); }},
        {"HoldReel3.wav", [] { return chime({11}, 0.12, Wave::Square); }},
        {"ReelDropNoise.wav", [] { Samples s; addTone(s, 0, 0.5, 600, 80, 0.5, Wave::Triangle, 2); return s; }},
        {"bombfuse.wav", [] { Samples s; addNoise(s, 0, 1.0, 0.35, 0.9, 21, 0); return s; }},
        {"LootShootShowCoins.wav", [] { return chime({19, 24, 28}, 0.08, Wave::Sine); }},
        {"LootShootLeave.wav", [] { Samples s; addTone(s, 0, 0.4, 900, 300, 0.4, Wave::Triangle, 2); return s; }},
        {"LootShootTake.wav", cashRegister},
        {"BonusFeatureRepeat.wav", [] { return fanfare(0.8); }},
        {"CG_Thud1.wav", [] { return clunk(0.6); }},
        {"CG_Thud2.wav", [] { return clunk(0.5); }},
        {"tinkg.wav", [] { return chime({36}, 0.1, Wave::Sine); }},
    };
    for (const Sound& sound : sounds)
        kit.saveBytes(sound.member, wavBytes(sound.make()));
    // Each trail position plays a note and the fifth above it, two semitones higher per position:
    // 1 plays 2 and 9, 8 plays 16 and 23.
    for (int i = 1; i <= 8; ++i)
        kit.saveBytes("TrailPosition" + std::to_string(i) + ".wav", wavBytes(chime({i * 2, i * 2 + 7}, 0.06, Wave::Square)));
    // Seeds 101 to 108 give each explosion its own noise, and the pitch rises from 0.85 to 1.2.
    for (int i = 1; i <= 8; ++i)
        kit.saveBytes("BombExplosion" + std::to_string(i) + ".wav", wavBytes(blast(static_cast<std::uint32_t>(100 + i), 0.8 + 0.05 * i)));
}
