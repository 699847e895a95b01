// Decoding AVI picture tracks with FFmpeg.
#include "video/CAviVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
// Reading this many frames forward is cheaper than seeking back to a key frame.
constexpr long kDecodeAheadLimit = 64;
constexpr std::size_t kScalerSlackBytes = 64;
}

CAviVideo::~CAviVideo() { close(); }

bool CAviVideo::open(std::unique_ptr<ClipSource> source)
{
    close();
    if (!m_input.open(std::move(source)))
        return false;
    m_stream = m_input.findStream(AVMEDIA_TYPE_VIDEO);
    if (m_stream < 0)
        return false;
    AVStream* stream = m_input.context()->streams[m_stream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    m_codec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (m_codec == nullptr || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0 ||
        avcodec_open2(m_codec, codec, nullptr) < 0)
        return false;
    m_frame = av_frame_alloc();
    m_previous = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_width = stream->codecpar->width;
    m_height = stream->codecpar->height;
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    m_framesPerSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    m_frameCount = static_cast<long>(stream->nb_frames);
    if (m_frameCount <= 0 && stream->duration > 0)
        m_frameCount = static_cast<long>(av_q2d(stream->time_base) * double(stream->duration) * m_framesPerSecond + 0.5);
    if (m_frame == nullptr || m_previous == nullptr || m_packet == nullptr || m_width <= 0 || m_height <= 0 || m_frameCount <= 0)
        return false;
    // The scaler's vector code may write a little past the end of a row; the slack keeps the
    // last row's overrun inside the buffer.
    m_pixels.assign(static_cast<std::size_t>(m_width) * 3 * static_cast<std::size_t>(m_height) + kScalerSlackBytes, 0);
    return true;
}

void CAviVideo::close()
{
    if (m_scaler != nullptr)
        sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_frame_free(&m_frame);
    av_frame_free(&m_previous);
    m_previousIndex = -1;
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    m_input.close();
    m_stream = -1;
    m_width = m_height = 0;
    m_frameCount = 0;
    m_decodedIndex = -1;
    m_draining = false;
    m_pixels.clear();
}

long CAviVideo::frameForTime(std::int64_t ms) const
{
    return static_cast<long>(static_cast<double>(ms) * m_framesPerSecond / 1000.0);
}

long CAviVideo::indexOf(const AVFrame* frame) const
{
    const AVStream* stream = m_input.context()->streams[m_stream];
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return m_decodedIndex + 1;
    if (stream->start_time != AV_NOPTS_VALUE)
        ts -= stream->start_time;
    return static_cast<long>(av_q2d(stream->time_base) * double(ts) * m_framesPerSecond + 0.5);
}

// The next frame in decoding order into m_frame; false at the end of the stream.
bool CAviVideo::decodeNext()
{
    for (;;) {
        const int got = avcodec_receive_frame(m_codec, m_frame);
        if (got == 0) {
            m_decodedIndex = indexOf(m_frame);
            return true;
        }
        if (got != AVERROR(EAGAIN) || m_draining)
            return false;
        if (m_input.readPacket(m_stream, m_packet)) {
            avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        } else {
            avcodec_send_packet(m_codec, nullptr);   // flush the frames the decoder holds back
            m_draining = true;
        }
    }
}

bool CAviVideo::seekBefore(long index)
{
    const AVStream* stream = m_input.context()->streams[m_stream];
    const double seconds = double(index) / m_framesPerSecond;
    std::int64_t ts = static_cast<std::int64_t>(seconds / av_q2d(stream->time_base) + 0.5);
    if (stream->start_time != AV_NOPTS_VALUE)
        ts += stream->start_time;
    if (av_seek_frame(m_input.context(), m_stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(m_codec);
    av_frame_unref(m_previous);
    m_previousIndex = -1;
    m_decodedIndex = -1;
    m_draining = false;
    return true;
}

// Frames are decoded in order; an index that the stream skips (an empty chunk, which repeats
// the frame before it) shows the frame decoded before the one that jumped past it.
bool CAviVideo::readFrame(long index)
{
    if (m_codec == nullptr || index < 0 || index >= m_frameCount)
        return false;
    if (index == m_decodedIndex)
        return convert(m_frame);
    if (m_previousIndex >= 0 && index >= m_previousIndex && index < m_decodedIndex)
        return convert(m_previous);
    if (index < m_decodedIndex || index > m_decodedIndex + kDecodeAheadLimit)
        if (!seekBefore(index))
            return false;
    while (m_decodedIndex < index) {
        if (m_decodedIndex >= 0) {
            av_frame_unref(m_previous);
            av_frame_move_ref(m_previous, m_frame);
            m_previousIndex = m_decodedIndex;
        }
        if (!decodeNext()) {
            // Past the last picture the stream may still count frames: they repeat it.
            m_decodedIndex = m_frameCount;
            return m_previousIndex >= 0 && convert(m_previous);
        }
    }
    if (m_decodedIndex == index || m_previousIndex < 0)
        return convert(m_frame);
    return convert(m_previous);
}

// Into 24-bit rows, written from the last row up so that the bottom row comes first.
bool CAviVideo::convert(const AVFrame* frame)
{
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height,
                                    static_cast<AVPixelFormat>(frame->format), m_width, m_height,
                                    AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m_scaler == nullptr)
        return false;
    const int pitch = getPitch();
    std::uint8_t* rows[4] = { m_pixels.data() + static_cast<std::size_t>(pitch) * (m_height - 1), nullptr, nullptr, nullptr };
    int strides[4] = { -pitch, 0, 0, 0 };
    return sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, rows, strides) == m_height;
}
