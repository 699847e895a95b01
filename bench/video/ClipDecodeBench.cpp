// Decoding 1024 x 768 clips and copying each frame into a 32-bit picture, as the game does for
// its video node. "core_percent_at_25fps" is the share of one core that 25 such frames a second take.
#include "video/CVideoClip.h"
#include "video/FrameCopy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times decoding plus copying for two clips encoded on demand, one MPEG-1 stream and one MPEG-4 in
// AVI. Each benchmark gets a path from makeClip() and passes it to decodeAndCopy(), which loops
// the clip without audio and does one Step() and one copyFrame() per iteration. A clip that cannot
// be made or opened skips the benchmark with an error. These two constants size the target picture
// and must agree with the size written in the ffmpeg command.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Made once with ffmpeg in a temporary folder removed at exit; empty when ffmpeg is missing.
std::string makeClip(const char* name, const char* codecArguments)
{
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    // One folder serves both clips: the static is made on the first call and its destructor runs
    // at exit. mkdtemp() fills in the X's in place, hence the mutable string.
    static const Folder folder{ [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "torbelle-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }() };
    const std::string path = (folder.path / name).string();
    // The library may run a benchmark function several times to settle its iteration count; later
    // runs reuse the encoded clip.
    if (std::filesystem::exists(path))
        return path;
    const std::string command = std::string("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                            "testsrc2=size=1024x768:rate=25 -frames:v 100 ") +
                                codecArguments + " '" + path + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

void decodeAndCopy(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    CVideoClip clip;
    clip.setAudioEnabled(false);
    if (!clip.Open(path.c_str(), true)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    // The clip has only 100 frames, and the iteration count may exceed that.
    clip.setLoop(true);
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth) * kHeight * 4);
    const FrameTarget target{ picture.data(), kWidth * 4, kWidth, kHeight };
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clip.Step();
        // Together with ClobberMemory() this stops the compiler from dropping pixel writes that
        // nothing reads.
        benchmark::DoNotOptimize(copyFrame(clip, target));
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    const double secondsPerFrame = spent.count() / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    // For example, 4 ms per frame gives 100 * 25 * 0.004 = 10 percent.
    state.counters["core_percent_at_25fps"] = 100.0 * 25.0 * secondsPerFrame;
}

void BM_Mpeg1Frame1024x768(benchmark::State& state)
{
    decodeAndCopy(state, makeClip("clip.m1v", "-c:v mpeg1video -b:v 6M -f mpeg1video"));
}

void BM_AviMpeg4Frame1024x768(benchmark::State& state)
{
    decodeAndCopy(state, makeClip("clip.avi", "-c:v mpeg4 -b:v 6M"));
}

} // namespace

BENCHMARK(BM_Mpeg1Frame1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviMpeg4Frame1024x768)->Unit(benchmark::kMillisecond);
