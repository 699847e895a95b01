// The wave file header: RIFF/WAVE with a PCM format chunk, and where its sample data lies.
#pragma once

#include <cstddef>
#include <cstdint>

/// The format chunk's fields that playback needs.
struct PcmFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

/// Interleaved PCM of that shape, its frame and byte rates worked out.
PcmFormat pcmFormatOf(std::uint16_t channels, std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample);

/// A parsed wave file: its format and the sample bytes inside the file.
struct WavInfo {
    PcmFormat format;
    std::size_t dataOffset = 0;   // first sample byte
    std::size_t dataLength = 0;   // sample bytes, never past the end of the file
};

enum class WavError {
    None,
    NotPcmWave,     // not RIFF/WAVE/"fmt " with format tag 1
    NoDataChunk,    // no "data" header where it must be
    EmptyData,      // the data chunk is empty (or holds no whole sample frame)
};

/// Reads the header of a wave file held in memory. The first 36 bytes must hold "RIFF", "WAVE",
/// "fmt " and PCM tag 1. A 16-byte format chunk must be followed by the "data" header; any other
/// length has the next 256 bytes searched for "data". A data length running past the end of the
/// file is cut to the bytes present, and to whole sample frames.
WavError parseWav(const std::uint8_t* bytes, std::size_t size, WavInfo& info);

/// The text of a parse failure, for the error log and the tool.
const char* describeWavError(WavError error);
