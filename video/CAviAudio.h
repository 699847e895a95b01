// The sound track of an AVI clip: PCM in one sound buffer, or MP3 read progressively.
#pragma once

#include "audio/CAudio.h"
#include "video/AvInput.h"

#include <memory>

class CMp3Decoder;
class CStreamPlayer;
struct AVPacket;

class CAviAudio {
public:
    enum class Kind { None, Pcm, Mp3 };

    CAviAudio();
    ~CAviAudio();
    CAviAudio(const CAviAudio&) = delete;
    CAviAudio& operator=(const CAviAudio&) = delete;

    /// Opens the clip's first sound track; false (and a silent clip) without one, without an
    /// open audio device, or with a format other than PCM or MP3.
    bool open(std::unique_ptr<ClipSource> source);
    void close();
    Kind getKind() const { return m_kind; }

    /// Plays from the start.
    void play();
    void stop();
    bool isPlaying() const;
    /// Reads the next second's worth of an MP3 track into its decoder (each displayed frame).
    void readAhead();

private:
    bool openPcm();
    bool openMp3();
    std::vector<std::uint8_t> readTrackBytes(std::size_t atLeast);

    AvInput m_input;
    int m_stream = -1;
    Kind m_kind = Kind::None;
    AVPacket* m_packet = nullptr;
    CAudio m_sound;                           // PCM
    std::unique_ptr<CStreamPlayer> m_player;  // MP3
    CMp3Decoder* m_decoder = nullptr;         // owned by m_player
    std::size_t m_bytesPerRead = 0;           // the format's samples per second, as bytes
    bool m_trackRead = false;
};
