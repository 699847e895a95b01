// MPEG-1 and MPEG-2 video elementary streams decoded with libmpeg2 into 32-bit pictures.
#pragma once

#include <array>
#include <cstdint>

class ClipSource;
struct mpeg2dec_s;
struct mpeg2_info_s;
struct mpeg2_fbuf_s;

class CMpegDecoder {
public:
    /// Bytes handed to the decoder at a time.
    static constexpr std::size_t kFeedBytes = 4096;

    enum class Result {
        Picture,       // a complete picture is ready in pixels()
        EndOfSource,   // every byte was fed and every picture given out, or a new sequence began
    };

    CMpegDecoder() = default;
    ~CMpegDecoder();
    CMpegDecoder(const CMpegDecoder&) = delete;
    CMpegDecoder& operator=(const CMpegDecoder&) = delete;

    /// Starts a new decoder reading source from its current place (the source is not owned).
    bool start(ClipSource* source);
    /// Ends the decoder, rewinds the source and starts a new decoder on it.
    bool restart();
    void close();

    /// Feeds the source until the next complete picture, or its end.
    Result decodePicture();

    /// True once a sequence header has been seen.
    bool hasSequence() const { return m_hasSequence; }
    /// The last picture's size; rows are pitch() bytes apart (the coded width, a multiple of
    /// 16, x 4). A stream may change its size at a sequence header.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getPitch() const { return m_pitch; }
    /// The last complete picture: 32-bit pixels B, G, R, unused, top row first.
    const std::uint8_t* pixels() const { return m_pixels; }

private:
    struct DecodedBuffer {
        const void* buffer = nullptr;             // libmpeg2's picture buffer record
        const std::uint8_t* pixels = nullptr;     // its 32-bit pixels when it was decoded into
    };

    bool feed();
    void rememberDecodedPicture();
    const DecodedBuffer* findDecoded(const mpeg2_fbuf_s* buffer) const;
    bool takePicture();

    mpeg2dec_s* m_decoder = nullptr;
    const mpeg2_info_s* m_info = nullptr;
    ClipSource* m_source = nullptr;
    std::array<std::uint8_t, kFeedBytes> m_input{};
    std::size_t m_inputFill = 0;
    bool m_sentEndCode = false;
    bool m_hasSequence = false;
    bool m_ended = false;   // the sequence ended (a clip is one sequence)
    std::array<DecodedBuffer, 4> m_decoded{};
    std::size_t m_nextDecoded = 0;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    const std::uint8_t* m_pixels = nullptr;
};
