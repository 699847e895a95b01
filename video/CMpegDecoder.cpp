// Decoding elementary video streams with libmpeg2.
#include "video/CMpegDecoder.h"

#include "video/ClipSource.h"

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

namespace {

// A sequence end code: encoders often leave it out, and libmpeg2 holds the last picture back
// until it sees one.
constexpr std::uint8_t kSequenceEnd[4] = { 0x00, 0x00, 0x01, 0xB7 };

} // namespace

CMpegDecoder::~CMpegDecoder() { close(); }

bool CMpegDecoder::start(ClipSource* source)
{
    close();
    m_source = source;
    m_decoder = mpeg2_init();
    if (m_decoder == nullptr)
        return false;
    m_info = mpeg2_info(m_decoder);
    m_sentEndCode = false;
    return true;
}

bool CMpegDecoder::restart()
{
    ClipSource* source = m_source;
    if (source == nullptr)
        return false;
    source->rewind();
    return start(source);
}

void CMpegDecoder::close()
{
    if (m_decoder != nullptr)
        mpeg2_close(m_decoder);
    m_decoder = nullptr;
    m_info = nullptr;
    m_pixels = nullptr;
    m_inputFill = 0;
}

// Hands the next bytes to the decoder; false once the source and the end code are used up.
bool CMpegDecoder::feed()
{
    m_inputFill = m_source->read(m_input.data(), m_input.size());
    if (m_inputFill > 0) {
        mpeg2_buffer(m_decoder, m_input.data(), m_input.data() + m_inputFill);
        return true;
    }
    if (m_sentEndCode)
        return false;
    m_sentEndCode = true;
    mpeg2_buffer(m_decoder, const_cast<std::uint8_t*>(kSequenceEnd), const_cast<std::uint8_t*>(kSequenceEnd) + 4);
    return true;
}

CMpegDecoder::Result CMpegDecoder::decodePicture()
{
    if (m_decoder == nullptr || m_source == nullptr)
        return Result::EndOfSource;
    for (;;) {
        switch (mpeg2_parse(m_decoder)) {
        case STATE_BUFFER:
            if (!feed())
                return Result::EndOfSource;
            break;
        case STATE_SEQUENCE:
            mpeg2_convert(m_decoder, mpeg2convert_rgb32, nullptr);
            m_width = static_cast<int>(m_info->sequence->picture_width);
            m_height = static_cast<int>(m_info->sequence->picture_height);
            m_pitch = static_cast<int>(m_info->sequence->width) * 4;
            break;
        case STATE_SLICE:
        case STATE_END:
        case STATE_INVALID_END:
            if (m_info->display_fbuf != nullptr && m_width > 0) {
                m_pixels = m_info->display_fbuf->buf[0];
                return Result::Picture;
            }
            break;
        default:
            break;
        }
    }
}
