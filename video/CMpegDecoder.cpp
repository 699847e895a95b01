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
    m_hasSequence = false;
    m_ended = false;
    m_decoded.fill(DecodedBuffer{});
    m_nextDecoded = 0;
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

// The picture buffers that pictures are being decoded into. A damaged stream can make libmpeg2
// name a display buffer it never decoded into, whose pixel pointer is garbage; only buffers seen
// here are shown.
void CMpegDecoder::rememberDecodedPicture()
{
    const mpeg2_fbuf_t* current = m_info->current_fbuf;
    if (!m_hasSequence || current == nullptr || current->buf[0] == nullptr || findDecoded(current) != nullptr)
        return;
    m_decoded[m_nextDecoded] = DecodedBuffer{ current, static_cast<const std::uint8_t*>(current->buf[0]) };
    m_nextDecoded = (m_nextDecoded + 1) % m_decoded.size();
}

// The remembered record of that buffer with the pixels it holds now; null when there is none.
const CMpegDecoder::DecodedBuffer* CMpegDecoder::findDecoded(const mpeg2_fbuf_s* buffer) const
{
    for (const DecodedBuffer& known : m_decoded)
        if (known.buffer == buffer && known.pixels == buffer->buf[0])
            return &known;
    return nullptr;
}

// The displayed picture and its size, which stays that of the clip's one sequence.
bool CMpegDecoder::takePicture()
{
    const mpeg2_fbuf_t* picture = m_info->display_fbuf;
    const mpeg2_sequence_t* sequence = m_info->sequence;
    if (!m_hasSequence || picture == nullptr || sequence == nullptr)
        return false;
    const DecodedBuffer* known = findDecoded(picture);
    if (known == nullptr)
        return false;
    m_width = static_cast<int>(sequence->picture_width);
    m_height = static_cast<int>(sequence->picture_height);
    m_pitch = static_cast<int>(sequence->width) * 4;
    if (m_width <= 0 || m_height <= 0 || static_cast<unsigned>(m_width) > sequence->width ||
        static_cast<unsigned>(m_height) > sequence->height)
        return false;
    m_pixels = known->pixels;
    return true;
}

CMpegDecoder::Result CMpegDecoder::decodePicture()
{
    if (m_decoder == nullptr || m_source == nullptr || m_ended)
        return Result::EndOfSource;
    for (;;) {
        switch (mpeg2_parse(m_decoder)) {
        case STATE_BUFFER:
            if (!feed())
                return Result::EndOfSource;
            break;
        case STATE_SEQUENCE:
        case STATE_SEQUENCE_MODIFIED:
            // libmpeg2 frees the pictures of the old sequence when a new one is set up, while
            // the old sequence's last picture may still be due: a clip is one sequence.
            if (m_hasSequence) {
                m_ended = true;
                return Result::EndOfSource;
            }
            mpeg2_convert(m_decoder, mpeg2convert_rgb32, nullptr);
            m_hasSequence = true;
            break;
        case STATE_PICTURE:
        case STATE_PICTURE_2ND:
            rememberDecodedPicture();
            break;
        case STATE_SLICE:
            if (takePicture())
                return Result::Picture;
            break;
        case STATE_END:
        case STATE_INVALID_END:
            // The sequence ends here; libmpeg2 frees its pictures before any following one.
            m_ended = true;
            return takePicture() ? Result::Picture : Result::EndOfSource;
        default:
            break;
        }
    }
}
