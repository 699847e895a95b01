// Where a streaming player takes its samples: a PCM block, an MP3 decoder.
#pragma once

#include "audio/WavFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// A source of interleaved PCM samples, read by a player thread.
class IPcmSource {
public:
    /// What read() reports besides a byte count.
    static constexpr long kEnd = 0;
    static constexpr long kNotYet = -1;   // nothing decodable yet; more input is on its way

    virtual ~IPcmSource() = default;
    /// Channels, rate and sample size of what read() delivers.
    virtual PcmFormat format() const = 0;
    /// Fills up to bytes (whole sample frames); the count, kEnd, or kNotYet.
    virtual long read(std::uint8_t* out, std::size_t bytes) = 0;
    /// Starts again from the first sample; false when that is not possible.
    virtual bool rewind() = 0;
};

/// Samples already in memory (the wave output's heap block).
class CPcmBlockSource : public IPcmSource {
public:
    CPcmBlockSource(PcmFormat format, std::vector<std::uint8_t> samples);

    PcmFormat format() const override { return m_format; }
    long read(std::uint8_t* out, std::size_t bytes) override;
    bool rewind() override;

private:
    PcmFormat m_format;
    std::vector<std::uint8_t> m_samples;
    std::size_t m_position = 0;
};
