// What playing and stopping a loaded sound costs the main thread: the decoding was done at load.
#include "audio/AudioDevice.h"
#include "audio/CAudio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A second of 16-bit stereo silence; the null back end plays it, so no speaker sounds.
std::string writeWave()
{
    const std::string path = (std::filesystem::temp_directory_path() / "torbelle-bench-tone.wav").string();
    const std::uint32_t dataBytes = 44100 * 4;
    std::string header("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0data\0\0\0\0", 44);
    for (int i = 0; i < 4; ++i)
        header[40 + i] = static_cast<char>((dataBytes >> (8 * i)) & 0xFF);
    std::ofstream(path, std::ios::binary) << header << std::string(dataBytes, '\0');
    return path;
}

void BM_PlayAndStopWaveSound(benchmark::State& state)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    if (!AudioDevice::get().open(2)) {
        state.SkipWithError("no audio device");
        return;
    }
    const std::string path = writeWave();
    CAudio sound;
    if (!sound.open(path.c_str(), "")) {
        state.SkipWithError("the sound does not open");
        return;
    }
    for (auto _ : state) {
        sound.play();
        sound.stop();
    }
    sound.release();
    AudioDevice::get().close();
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_PlayAndStopWaveSound)->Unit(benchmark::kMicrosecond);
