// The picture track of an AVI clip, decoded with FFmpeg into 24-bit rows, bottom row first.
#pragma once

#include "video/AvInput.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CAviVideo {
public:
    CAviVideo() = default;
    ~CAviVideo();
    CAviVideo(const CAviVideo&) = delete;
    CAviVideo& operator=(const CAviVideo&) = delete;

    /// Opens the container's first video stream and its decoder; false when there is none.
    bool open(std::unique_ptr<ClipSource> source);
    void close();

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    /// Frames in the stream (its length in samples).
    long getFrameCount() const { return m_frameCount; }
    /// The stream's sample shown at a time from its start.
    long frameForTime(std::int64_t ms) const;

    /// Decodes the frame of that index; false when it is outside the stream or cannot be read.
    bool readFrame(long index);
    /// The last frame read: B, G, R bytes, bottom row first, getPitch() = 3 x width bytes a row.
    const std::uint8_t* pixels() const { return m_pixels.data(); }
    int getPitch() const { return m_width * 3; }

private:
    bool decodeNext();
    bool seekBefore(long index);
    long indexOf(const AVFrame* frame) const;
    bool convert(const AVFrame* frame);

    AvInput m_input;
    int m_stream = -1;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_previous = nullptr;       // the frame decoded before m_frame
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_width = 0;
    int m_height = 0;
    long m_frameCount = 0;
    double m_framesPerSecond = 0.0;
    long m_decodedIndex = -1;   // index of the frame in m_frame; -1 before one is decoded
    long m_previousIndex = -1;  // index of m_previous; -1 when it holds none
    bool m_draining = false;
    std::vector<std::uint8_t> m_pixels;
};
