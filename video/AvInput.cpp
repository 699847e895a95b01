// Demuxing through FFmpeg with our own byte reader.
#include "video/AvInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {
// Only the starting size: FFmpeg may replace the buffer with another while it reads.
constexpr int kIoBufferBytes = 32768;
}

AvInput::~AvInput() { close(); }

int AvInput::readBytes(void* opaque, std::uint8_t* buffer, int size)
{
    auto* source = static_cast<ClipSource*>(opaque);
    const std::size_t got = source->read(buffer, static_cast<std::size_t>(size));
    // FFmpeg expects an error code at the end, not a count of 0.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

std::int64_t AvInput::seekBytes(void* opaque, std::int64_t offset, int whence)
{
    auto* source = static_cast<ClipSource*>(opaque);
    // This asks for the size and must not move the read position.
    if (whence == AVSEEK_SIZE)
        return source->size();
    // AVSEEK_FORCE is a flag mixed into whence; removing it leaves the plain origin the source is
    // given.
    if (!source->seek(offset, whence & ~AVSEEK_FORCE))
        return -1;
    return source->tell();
}

bool AvInput::open(std::unique_ptr<ClipSource> source)
{
    close();
    if (!source)
        return false;
    m_source = std::move(source);
    // The buffer must come from FFmpeg's allocator, because FFmpeg may free or replace it.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr)
        return false;
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 0, m_source.get(), &AvInput::readBytes, nullptr,
                              &AvInput::seekBytes);
    if (m_io == nullptr) {
        // Without an I/O context nothing owns the buffer yet, so close() could not free it.
        av_free(buffer);
        return false;
    }
    m_context = avformat_alloc_context();
    if (m_context == nullptr) {
        close();
        return false;
    }
    m_context->pb = m_io;
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&m_context, nullptr, nullptr, nullptr) < 0) {
        m_context = nullptr;   // freed by the failed open
        close();
        return false;
    }
    if (avformat_find_stream_info(m_context, nullptr) < 0) {
        close();
        return false;
    }
    return true;
}

// The order matters: the demuxer uses m_io, whose callbacks use m_source. The buffer is freed
// through m_io because it may no longer be the one open() allocated. Calling this twice does no
// harm.
void AvInput::close()
{
    if (m_context != nullptr)
        avformat_close_input(&m_context);
    if (m_io != nullptr) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_source.reset();
}

int AvInput::findStream(int mediaType) const
{
    if (m_context == nullptr)
        return -1;
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        if (m_context->streams[i]->codecpar->codec_type == mediaType)
            return static_cast<int>(i);
    return -1;
}

// Packets of other streams are dropped on the way, so two streams cannot be read in turn through
// one AvInput. The caller must unreference each packet returned.
bool AvInput::readPacket(int stream, AVPacket* packet)
{
    while (m_context != nullptr && av_read_frame(m_context, packet) >= 0) {
        if (packet->stream_index == stream)
            return true;
        av_packet_unref(packet);
    }
    return false;
}
