// A video clip decoded frame by frame into memory that the game copies into an image node.
#pragma once

#include "video/CAviAudio.h"
#include "video/CAviVideo.h"
#include "video/CMpegDecoder.h"
#include "video/ClipSource.h"

#include <cstdint>
#include <memory>

class CVideoClip {
public:
    enum class Kind { None = 0, Mpeg = 1, Avi = 2 };

    CVideoClip() = default;
    ~CVideoClip();
    CVideoClip(const CVideoClip&) = delete;
    CVideoClip& operator=(const CVideoClip&) = delete;

    /// Opens ".mpg", ".mpeg", ".m1v", ".m2v" (MPEG video streams) or ".avi" by the video search
    /// order, reading the whole clip into memory when inMemory (packaged clips always are), and
    /// decodes the first frame. False, and closed, when nothing decodable is found.
    bool Open(const char* locator, bool inMemory, const char* password = nullptr);
    /// Starts timed playback (and an AVI's sound).
    void Play();
    /// Stops and goes back to the first frame (AVI: stops the sound).
    void Stop();
    /// Decodes what the display shows next; called once per displayed frame.
    void Step();
    /// AVI only: shows that frame, stops the sound and playback; false for MPEG or when closed.
    bool Seek(std::int32_t frame);
    /// The frame decoded last, while it is new: MPEG 32-bit top row first, AVI 24-bit bottom
    /// row first. Null when no new frame is ready.
    const std::uint8_t* FramePixels() const;
    /// Bytes from one row to the next in FramePixels().
    std::int32_t FramePitch() const;
    /// Releases the decoder and the streams; the clip can be opened again.
    void Close();

    Kind getKind() const { return m_kind; }
    bool isOpen() const { return m_open; }
    bool isPlaying() const { return m_playing; }
    /// Played to its end; a clip that is not open (never opened, or it could not be) has
    /// nothing left to play and counts as finished, so nobody waits on a missing clip.
    bool isFinished() const { return m_finished || !m_open; }
    bool hasNewFrame() const { return m_newFrame; }
    std::int32_t getWidth() const { return m_width; }
    std::int32_t getHeight() const { return m_height; }
    /// The current frame (AVI: the stream sample shown; MPEG: pictures since the clip's start).
    std::int32_t getFrameIndex() const { return m_frameIndex; }
    /// AVI: frames in the stream; MPEG: 0 (elementary streams carry no count).
    std::int32_t getFrameCount() const;
    CAviAudio::Kind getAudioKind() const { return m_aviAudio.getKind(); }
    /// An AVI clip's sound is playing.
    bool isSoundPlaying() const { return m_aviAudio.isPlaying(); }

    /// Restart at the end (set by the owner).
    void setLoop(bool loop) { m_loop = loop; }
    bool getLoop() const { return m_loop; }
    /// Further plays at the end while above 0.
    void setRepeats(std::int32_t repeats) { m_repeats = repeats; }
    std::int32_t getRepeats() const { return m_repeats; }
    /// Clips opened while audio is off stay silent (the tool's frame dump).
    void setAudioEnabled(bool enabled) { m_audioEnabled = enabled; }

private:
    bool openMpeg(std::unique_ptr<ClipSource> source);
    bool openAvi(std::unique_ptr<ClipSource> source);
    bool openSource(const char* locator, bool inMemory, const char* password, ClipSource& source);
    void stepMpeg();
    bool restartMpeg();
    void stepAvi();
    bool showAviFrame(std::int32_t index);
    bool restartAvi();
    std::int64_t framePeriodMicros() const;

    Kind m_kind = Kind::None;
    bool m_open = false;
    bool m_playing = false;
    bool m_finished = false;
    bool m_newFrame = false;
    bool m_loop = false;
    std::int32_t m_repeats = 0;
    std::int32_t m_frameIndex = 0;
    std::int32_t m_shownIndex = -1;
    std::uint32_t m_startTickMs = 0;
    std::int64_t m_elapsedMs = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    bool m_audioEnabled = true;

    std::unique_ptr<ClipSource> m_mpegSource;
    CMpegDecoder m_mpeg;
    std::int64_t m_pictureDueMicros = 0;   // when the picture being decoded is due on screen

    CAviVideo m_aviVideo;
    CAviAudio m_aviAudio;
};
