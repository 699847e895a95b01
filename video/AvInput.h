// An FFmpeg demuxer reading a clip's bytes through a ClipSource (file or memory alike).
#pragma once

#include "video/ClipSource.h"

#include <memory>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

class AvInput {
public:
    AvInput() = default;
    ~AvInput();
    AvInput(const AvInput&) = delete;
    AvInput& operator=(const AvInput&) = delete;

    /// Opens the container and reads its stream information; false when it is no container
    /// FFmpeg knows.
    bool open(std::unique_ptr<ClipSource> source);
    void close();

    AVFormatContext* context() const { return m_context; }
    /// The first stream of the type (an AVMediaType); -1 when there is none.
    int findStream(int mediaType) const;
    /// The next packet of the stream into packet; false at the end of the container.
    bool readPacket(int stream, AVPacket* packet);

private:
    static int readBytes(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence);

    std::unique_ptr<ClipSource> m_source;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_context = nullptr;
};
