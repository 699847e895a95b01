// Test support: OpenAL Soft's wave back end as a sound card whose output can be measured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

/// A temporary folder for one test program, removed at exit.
const std::filesystem::path& tempFolder();

/// Points OpenAL Soft at its wave back end writing 16-bit stereo at 44100 Hz into mixedPath();
/// must run before the first OpenAL call of the process. Also sends the error log to the
/// temporary folder.
void useWaveBackEnd();
std::filesystem::path mixedPath();

/// Writes a 16-bit PCM wave file of a sine tone.
void writeSineWav(const std::filesystem::path& path, int channels, int rate, double seconds,
                  double frequency = 440.0, double amplitude = 0.5, int formatChunkBytes = 16);

/// The mixed output written by the wave back end since the device opened (read after it
/// closed), as left-channel samples scaled to -1..1.
std::vector<float> readMixedLeft();

/// Root mean square over [fromSeconds, toSeconds) of 44100 Hz samples.
double rmsBetween(const std::vector<float>& samples, double fromSeconds, double toSeconds);
/// Time in seconds of the first sample whose magnitude passes threshold; -1 when none does.
double firstSoundAt(const std::vector<float>& samples, float threshold = 0.01f);
/// Time of the last such sample; -1 when none does.
double lastSoundAt(const std::vector<float>& samples, float threshold = 0.01f);

/// True when the ffmpeg command-line tool can be run.
bool haveFfmpeg();
/// Runs ffmpeg quietly with the arguments; true on success.
bool runFfmpeg(const std::string& arguments);

} // namespace audiotest
