// AVI sound tracks: PCM through a sound buffer of the audio device, MP3 through mpg123.
#include "video/CAviAudio.h"

#include "audio/AudioDevice.h"
#include "audio/CMp3Decoder.h"
#include "audio/CStreamPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
// An MP3 track starts with this many seconds' worth of samples read.
constexpr std::size_t kMp3FirstReads = 4;
}

// Reads the sound stream of a clip and plays it by one of two paths. open() picks the path from
// the codec: PCM is read whole into one sound buffer, MP3 is fed in pieces to a decoder inside a
// stream player. m_kind records the path once it is ready and stays None on failure, so play(),
// stop() and isPlaying() then do nothing. An MP3 needs readAhead() called while it plays, since
// opening reads only its first part.
CAviAudio::CAviAudio() = default;

CAviAudio::~CAviAudio() { close(); }

bool CAviAudio::open(std::unique_ptr<ClipSource> source)
{
    close();
    if (!AudioDevice::get().isOpen() || !m_input.open(std::move(source)))
        return false;
    m_stream = m_input.findStream(AVMEDIA_TYPE_AUDIO);
    m_packet = av_packet_alloc();
    if (m_stream < 0 || m_packet == nullptr)
        return false;
    switch (m_input.context()->streams[m_stream]->codecpar->codec_id) {
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S16LE:
        return openPcm();
    case AV_CODEC_ID_MP3:
        return openMp3();
    default:
        return false;
    }
}

void CAviAudio::close()
{
    m_sound.release();
    m_player.reset();
    // The decoder belongs to the player and went with it, so the bare pointer must not outlive the
    // reset.
    m_decoder = nullptr;
    av_packet_free(&m_packet);
    m_input.close();
    m_stream = -1;
    m_kind = Kind::None;
    m_trackRead = false;
}

// Packet bytes of the sound track until at least atLeast are read or the track ends.
std::vector<std::uint8_t> CAviAudio::readTrackBytes(std::size_t atLeast)
{
    std::vector<std::uint8_t> bytes;
    while (!m_trackRead && bytes.size() < atLeast) {
        // A failed read counts as the end of the track, and m_trackRead keeps later calls from
        // reading until close().
        if (!m_input.readPacket(m_stream, m_packet)) {
            m_trackRead = true;
            break;
        }
        // Packets are taken whole, so the result can exceed atLeast: with 1000-byte packets,
        // asking for 44100 gives 45000.
        bytes.insert(bytes.end(), m_packet->data, m_packet->data + m_packet->size);
        av_packet_unref(m_packet);
    }
    return bytes;
}

bool CAviAudio::openPcm()
{
    const AVCodecParameters* par = m_input.context()->streams[m_stream]->codecpar;
    const PcmFormat format = pcmFormatOf(static_cast<std::uint16_t>(par->ch_layout.nb_channels),
                                         static_cast<std::uint32_t>(par->sample_rate),
                                         par->codec_id == AV_CODEC_ID_PCM_U8 ? 8 : 16);
    // No track reaches SIZE_MAX bytes, so this reads to the end.
    const std::vector<std::uint8_t> track = readTrackBytes(SIZE_MAX);
    if (track.empty() || !m_sound.openPcm(format, track.data(), track.size()))
        return false;
    m_kind = Kind::Pcm;
    return true;
}

bool CAviAudio::openMp3()
{
    const AVCodecParameters* par = m_input.context()->streams[m_stream]->codecpar;
    // The sample rate serves as a byte count: 44100 bytes of a 128 kbit/s track last about 2.7
    // seconds, so each read gains on playback.
    m_bytesPerRead = par->sample_rate > 0 ? static_cast<std::size_t>(par->sample_rate) : 44100;
    auto decoder = std::make_unique<CMp3Decoder>();
    if (!decoder->openProgressive(readTrackBytes(kMp3FirstReads * m_bytesPerRead)))
        return false;
    // A short track can end within the first read; readAhead() would then return early and never
    // tell the decoder.
    if (m_trackRead)
        decoder->finishFeeding();
    m_decoder = decoder.get();
    m_player = std::make_unique<CStreamPlayer>(std::move(decoder));
    m_player->setGain(AudioDevice::get().getMasterGain());
    m_kind = Kind::Mp3;
    return true;
}

void CAviAudio::readAhead()
{
    if (m_kind != Kind::Mp3 || m_trackRead)
        return;
    const std::vector<std::uint8_t> bytes = readTrackBytes(m_bytesPerRead);
    // The last bytes must go in before finishFeeding(); the read that meets the end may bring
    // none.
    m_decoder->feed(bytes.data(), bytes.size());
    if (m_trackRead)
        m_decoder->finishFeeding();
}

void CAviAudio::play()
{
    if (m_kind == Kind::Pcm)
        m_sound.play();   // never paused, so from the first sample
    else if (m_kind == Kind::Mp3)
        m_player->start(false);
}

void CAviAudio::stop()
{
    if (m_kind == Kind::Pcm)
        m_sound.stop();
    else if (m_kind == Kind::Mp3)
        m_player->stop();
}

bool CAviAudio::isPlaying() const
{
    if (m_kind == Kind::Pcm)
        return m_sound.isPlaying();
    return m_kind == Kind::Mp3 && m_player->isRunning();
}
