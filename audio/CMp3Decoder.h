// MPEG Layer III decoding with mpg123: from bytes in memory, or fed progressively.
#pragma once

#include "audio/PcmSource.h"

#include <mutex>
#include <vector>

struct mpg123_handle_struct;

/// Decodes MP3 data to 16-bit interleaved PCM at the stream's own rate and channel count.
/// feed() runs on the owner's thread while read() runs on a player thread; a mutex keeps the
/// decoder to one of them at a time.
class CMp3Decoder : public IPcmSource {
public:
    CMp3Decoder() = default;
    ~CMp3Decoder() override;
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

    /// Opens on the whole stream; false (with the reason in error()) when no MP3 frame is found.
    bool open(std::vector<std::uint8_t> bytes);
    /// Opens on the first part of a stream whose rest arrives through feed(); false when that
    /// part holds no MP3 frame.
    bool openProgressive(std::vector<std::uint8_t> firstBytes);
    /// Adds the next bytes of a progressive stream.
    void feed(const std::uint8_t* bytes, std::size_t size);
    /// Marks a progressive stream as complete: read() then ends where the data ends.
    void finishFeeding();

    PcmFormat format() const override { return m_format; }
    long read(std::uint8_t* out, std::size_t bytes) override;
    bool rewind() override;

    /// Sample frames in the whole stream, decoding it all (the tool's length; not for playback).
    long long countSampleFrames();
    const char* error() const { return m_error; }

private:
    bool start(std::vector<std::uint8_t> bytes, bool complete);
    bool probeFormat();
    bool restartDecoder();

    std::mutex m_mutex;                 // guards everything below between feeder and player
    mpg123_handle_struct* m_handle = nullptr;
    std::vector<std::uint8_t> m_bytes;  // everything fed so far, for rewinding
    bool m_complete = true;
    PcmFormat m_format;
    const char* m_error = "";
};
