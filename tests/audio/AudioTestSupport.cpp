// Test support: the wave back end, tone files and measurements of the mixed output.
#include "AudioTestSupport.h"

#include "engine/CEngine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <unistd.h>

namespace audiotest {

namespace {

// Makes OpenAL Soft write its mix to a wave file, creates tone files to play, and measures the mix
// afterwards. A test calls useWaveBackEnd() first, plays its sounds, closes the device and passes
// the samples from readMixedLeft() to the measuring functions. Those turn seconds into sample
// positions with this rate, which must therefore equal the frequency written into the
// configuration. All files live in one temporary folder that is made on first use.
constexpr int kMixRate = 44100;

void put16(std::string& out, std::uint16_t v) { out.push_back(char(v & 0xFF)); out.push_back(char(v >> 8)); }
// Wave files store the low byte first, so 44100 (0xAC44) is written as 44 AC 00 00.
void put32(std::string& out, std::uint32_t v) { put16(out, std::uint16_t(v & 0xFFFF)); put16(out, std::uint16_t(v >> 16)); }

struct Cleanup {
    std::filesystem::path path;
    ~Cleanup()
    {
        // The error code keeps a failed removal from throwing; an exception leaving a destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const std::filesystem::path& tempFolder()
{
    // The static is initialised on the first call only, so every caller gets the same folder, and
    // its destructor removes it at exit.
    static const Cleanup folder{ [] {
        // mkdtemp() overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "torbelle-av-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }() };
    return folder.path;
}

std::filesystem::path mixedPath() { return tempFolder() / "mixed.wav"; }

void useWaveBackEnd()
{
    const std::filesystem::path conf = tempFolder() / "alsoft.conf";
    // The unnamed stream is closed at the end of the statement, so the configuration is complete
    // on disk before OpenAL reads it. HRTF is off because its filtering would change the levels
    // being measured.
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                           "hrtf = false\n[wave]\nfile = " << mixedPath().string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    CEngine::get().setPlatformVariablesPath((tempFolder() / "variable").string());
}

void writeSineWav(const std::filesystem::path& path, int channels, int rate, double seconds,
                  double frequency, double amplitude, int formatChunkBytes)
{
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
        // Every channel gets the same value, which is why measuring the left one is enough.
        for (int c = 0; c < channels; ++c)
            put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
    std::string out = "RIFF";
    // The RIFF size counts all that follows it. For 0.2 s of 44100 Hz stereo that is 4 + 8 + 16 +
    // 8 + 35280 = 35316 bytes.
    put32(out, static_cast<std::uint32_t>(4 + 8 + formatChunkBytes + 8 + data.size()));
    out += "WAVEfmt ";
    put32(out, static_cast<std::uint32_t>(formatChunkBytes));
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    // A format chunk longer than the 16 bytes of plain PCM is filled up with zeros. The size must
    // be at least 16, or the count would turn negative.
    out.append(static_cast<std::size_t>(formatChunkBytes - 16), '\0');
    out += "data";
    put32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    std::ofstream(path, std::ios::binary) << out;
}

std::vector<float> readMixedLeft()
{
    std::ifstream in(mixedPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each char goes through an unsigned byte first; a negative one would otherwise spread its
    // sign over the upper bits.
    auto u16 = [&](std::size_t at) { return std::uint16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8)); };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16); };
    std::vector<float> left;
    int channels = 2;
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". A chunk needs its full
    // 8-byte header to be looked at.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string tag = bytes.substr(at, 4);
        std::size_t length = u32(at + 4);
        if (tag == "fmt ")
            channels = u16(at + 10);
        if (tag == "data") {
            // The back end finishes the header at close; take whatever follows it.
            const std::size_t end = bytes.size();
            for (std::size_t s = at + 8; s + 2 * channels <= end; s += 2 * channels)
                left.push_back(static_cast<std::int16_t>(u16(s)) / 32768.0f);
            break;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return left;
}

double rmsBetween(const std::vector<float>& samples, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t>(std::max(0.0, fromSeconds) * kMixRate);
    // An end past the last sample is cut back, so the mean covers only samples that exist; an
    // empty range gives 0 and not a division by zero.
    const auto to = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, toSeconds) * kMixRate));
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

double firstSoundAt(const std::vector<float>& samples, float threshold)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold)
            return double(i) / kMixRate;
    return -1.0;
}

double lastSoundAt(const std::vector<float>& samples, float threshold)
{
    // The index is unsigned, so it runs one ahead of the sample it reads and can stop at 0 without
    // wrapping round.
    for (std::size_t i = samples.size(); i > 0; --i)
        if (std::fabs(samples[i - 1]) > threshold)
            return double(i - 1) / kMixRate;
    return -1.0;
}

bool haveFfmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

bool runFfmpeg(const std::string& arguments)
{
    // The shell splits this line, so callers must quote their paths. -y overwrites an existing
    // output, and -nostdin keeps ffmpeg from waiting for input.
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace audiotest
