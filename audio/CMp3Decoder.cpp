// MP3 decoding through mpg123's feed interface.
#include "audio/CMp3Decoder.h"

#include <mpg123.h>

namespace {

// mpg123 keeps no state worth undoing; its set-up runs once per process.
bool initialiseLibrary()
{
    // The static is set on the first call, and the language makes that safe across threads. A
    // failure is remembered too, so later calls return false without trying again.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

// A decoder that always gives signed 16-bit samples at the stream's own rate and channels.
mpg123_handle* newHandle()
{
    if (!initialiseLibrary())
        return nullptr;
    int status = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &status);
    if (handle == nullptr)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // A new handle accepts several encodings, so the list is emptied before the loop allows signed
    // 16-bit alone. probeFormat() records 16 bits per sample and relies on this.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // Feed mode must be open before mpg123_feed() can supply data. On failure the handle is
    // deleted here, since the caller gets only null.
    if (mpg123_open_feed(handle) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

} // namespace

CMp3Decoder::~CMp3Decoder()
{
    if (m_handle != nullptr)
        mpg123_delete(m_handle);
}

bool CMp3Decoder::open(std::vector<std::uint8_t> bytes) { return start(std::move(bytes), true); }

bool CMp3Decoder::openProgressive(std::vector<std::uint8_t> firstBytes) { return start(std::move(firstBytes), false); }

bool CMp3Decoder::start(std::vector<std::uint8_t> bytes, bool complete)
{
    // probeFormat() and restartDecoder() take no lock themselves. They count on the caller holding
    // this non-recursive mutex.
    std::lock_guard lock(m_mutex);
    m_bytes = std::move(bytes);
    m_complete = complete;
    if (!probeFormat())
        return false;
    return restartDecoder();
}

// Reads the first frame header on a scratch decoder, so that the real one starts clean.
bool CMp3Decoder::probeFormat()
{
    mpg123_handle* probe = newHandle();
    if (probe == nullptr) {
        m_error = "the MP3 decoder cannot start";
        return false;
    }
    mpg123_feed(probe, m_bytes.data(), m_bytes.size());
    off_t frame = 0;
    unsigned char* audio = nullptr;
    std::size_t size = 0;
    int status = MPG123_OK;
    // A fresh decoder reports MPG123_NEW_FORMAT once it has parsed its first header, which ends
    // the loop. Too few bytes end it with another status, and found stays false.
    do
        status = mpg123_decode_frame(probe, &frame, &audio, &size);
    while (status == MPG123_OK);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    const bool found = status == MPG123_NEW_FORMAT &&
                       mpg123_getformat(probe, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
                       channels > 0;
    mpg123_delete(probe);
    if (!found) {
        m_error = "no MP3 frame found";
        return false;
    }
    // Stereo at 44100 Hz gives a blockAlign of 2 * 16 / 8 = 4 and 176400 bytes per second.
    m_format = pcmFormatOf(static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate), 16);
    return true;
}

// Rewinds by replacing the handle and feeding m_bytes again from the start. If no new handle can
// be made, m_handle stays null and read() reports kEnd.
bool CMp3Decoder::restartDecoder()
{
    if (m_handle != nullptr)
        mpg123_delete(m_handle);
    m_handle = newHandle();
    if (m_handle == nullptr) {
        m_error = "the MP3 decoder cannot start";
        return false;
    }
    if (!m_bytes.empty())
        mpg123_feed(m_handle, m_bytes.data(), m_bytes.size());
    return true;
}

void CMp3Decoder::feed(const std::uint8_t* bytes, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    if (size == 0 || m_complete)
        return;
    // The bytes go both to m_bytes, for a later restart, and to the live decoder, which continues
    // from where it is.
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    if (m_handle != nullptr)
        mpg123_feed(m_handle, bytes, size);
}

void CMp3Decoder::finishFeeding()
{
    std::lock_guard lock(m_mutex);
    // From here on, running out of input makes read() return kEnd instead of kNotYet.
    m_complete = true;
}

long CMp3Decoder::read(std::uint8_t* out, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_handle == nullptr)
        return kEnd;
    // Only whole sample frames, so that a buffer never splits a left/right pair.
    if (m_format.blockAlign > 1)
        bytes -= bytes % m_format.blockAlign;
    std::size_t done = 0;
    for (;;) {
        std::size_t got = 0;
        const int status = mpg123_read(m_handle, out + done, bytes - done, &got);
        // Added before the status is looked at, because mpg123 can deliver samples together with
        // MPG123_NEED_MORE.
        done += got;
        if (done >= bytes)
            return static_cast<long>(done);
        // A format notice may come with no samples, as on the first read after a restart, so it
        // must not count as the end.
        if (status == MPG123_NEW_FORMAT || (status == MPG123_OK && got > 0))
            continue;
        // Samples already written are handed over first; the next call reports the end or the
        // wait.
        if (done > 0)
            return static_cast<long>(done);
        if (status == MPG123_NEED_MORE && !m_complete)
            return kNotYet;
        return kEnd;   // MPG123_DONE, the end of the fed data, or a damaged stream
    }
}

bool CMp3Decoder::rewind()
{
    std::lock_guard lock(m_mutex);
    return restartDecoder();
}

long long CMp3Decoder::countSampleFrames()
{
    // No lock is held here, as rewind() and read() each take it.
    if (!rewind())
        return 0;
    std::vector<std::uint8_t> scratch(65536);
    long long bytes = 0;
    // kNotYet is negative, so it ends the count just as kEnd does.
    for (long got = read(scratch.data(), scratch.size()); got > 0; got = read(scratch.data(), scratch.size()))
        bytes += got;
    rewind();
    // With a blockAlign of 4, 65536 bytes count as 16384 sample frames.
    return m_format.blockAlign == 0 ? 0 : bytes / m_format.blockAlign;
}
