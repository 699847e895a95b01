// Video clips: MPEG elementary streams paced by the display, AVI clips picked by wall clock.
#include "video/CVideoClip.h"

#include "engine/CClock.h"
#include "media/MediaKind.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "video/DisplayRate.h"

#include <array>
#include <cstring>

namespace {

// Plays a clip through an MPEG or an AVI decoder, picked by the locator's ending. Open() finds the
// source and decodes a first picture; after that each Step() may produce another, which
// FramePixels() gives out while m_newFrame is set. MPEG pictures are decoded in order against a
// due time that moves on by one display period per picture, while AVI frames are looked up by the
// milliseconds played. Both paths share the loop and repeat settings and the state flags.
constexpr std::size_t kShortestLocator = 5;

struct ClipEnding {
    const char* ending;
    CVideoClip::Kind kind;
};

inline constexpr std::array<ClipEnding, 5> kClipEndings{{
    { ".mpg",  CVideoClip::Kind::Mpeg },
    { ".mpeg", CVideoClip::Kind::Mpeg },
    { ".m1v",  CVideoClip::Kind::Mpeg },
    { ".m2v",  CVideoClip::Kind::Mpeg },
    { ".avi",  CVideoClip::Kind::Avi  },
}};

CVideoClip::Kind kindOfClip(const char* locator)
{
    // "a.avi" has five characters and passes; a bare ".avi" has four and is refused.
    if (locator == nullptr || std::strlen(locator) < kShortestLocator)
        return CVideoClip::Kind::None;
    for (const ClipEnding& entry : kClipEndings)
        if (endsWithNoCase(locator, entry.ending))
            return entry.kind;
    return CVideoClip::Kind::None;
}

} // namespace

CVideoClip::~CVideoClip() { Close(); }

bool CVideoClip::Open(const char* locator, bool inMemory, const char* password)
{
    Close();
    const Kind kind = kindOfClip(locator);
    if (kind == Kind::None)
        return false;
    auto source = std::make_unique<ClipSource>();
    if (!openSource(locator, inMemory, password, *source))
        return false;
    const bool opened = kind == Kind::Mpeg ? openMpeg(std::move(source)) : openAvi(std::move(source));
    // The open helpers fill in members before they can fail, so a failure has to be cleaned up
    // here.
    if (!opened)
        Close();
    return opened;
}

// The video search order: the loose file (read whole when asked), else a package member.
bool CVideoClip::openSource(const char* locator, bool inMemory, const char* password, ClipSource& source)
{
    MediaSource found = readVideo(locator, password != nullptr ? password : GetPackagePassword(), inMemory);
    if (!found.found())
        return false;
    // Only a loose file that need not be in memory is read from disk; anything else has already
    // arrived as bytes.
    if (found.kind == MediaSource::Kind::Disk && !inMemory)
        return source.openFile(found.diskPath);
    source.openMemory(std::move(found.bytes));
    return true;
}

bool CVideoClip::openMpeg(std::unique_ptr<ClipSource> source)
{
    // The decoder keeps a bare pointer to the source, so the clip owns it for as long as the
    // decoder runs.
    m_mpegSource = std::move(source);
    if (!m_mpeg.start(m_mpegSource.get()))
        return false;
    m_kind = Kind::Mpeg;
    // Counting starts at -1 so that the first picture becomes index 0.
    m_frameIndex = -1;
    stepMpeg();
    if (!m_mpeg.hasSequence() || !m_newFrame)
        return false;
    m_open = true;
    m_finished = false;
    return true;
}

bool CVideoClip::openAvi(std::unique_ptr<ClipSource> source)
{
    // Picture and sound are read independently, each from its own source; the second must be made
    // before the first is moved away.
    std::unique_ptr<ClipSource> soundSource = m_audioEnabled ? source->reopen() : nullptr;
    if (!m_aviVideo.open(std::move(source)))
        return false;
    m_kind = Kind::Avi;
    m_width = m_aviVideo.getWidth();
    m_height = m_aviVideo.getHeight();
    if (soundSource)
        m_aviAudio.open(std::move(soundSource));   // a clip without usable sound plays silent
    if (!showAviFrame(0))
        return false;
    m_open = true;
    return true;
}

void CVideoClip::Play()
{
    if (!m_open || m_playing)
        return;
    m_playing = true;
    m_finished = false;
    // An AVI starts from time zero even when Seek() has shown a later frame.
    m_elapsedMs = 0;
    m_startTickMs = CClock::tickCountMs();
    m_frameIndex = 0;
    // The first picture is already decoded, so the next one is due a period from now.
    if (m_kind == Kind::Mpeg)
        m_pictureDueMicros = CClock::nowMicros() + framePeriodMicros();
    else
        m_aviAudio.play();
}

void CVideoClip::Stop()
{
    m_playing = false;
    m_finished = false;
    // m_playing is already false here, so stepMpeg() takes the first picture without looking at
    // the clock. An AVI keeps its shown frame.
    if (m_kind == Kind::Mpeg && m_open) {
        if (restartMpeg())
            stepMpeg();
    } else if (m_kind == Kind::Avi) {
        m_aviAudio.stop();
    }
}

void CVideoClip::Step()
{
    if (!m_open || m_finished)
        return;
    // Cleared first, so a step that yields no picture leaves FramePixels() null.
    m_newFrame = false;
    if (m_kind == Kind::Mpeg)
        stepMpeg();
    else
        stepAvi();
}

// One picture per display frame, whatever rate the stream names: 16666 microseconds at 60 frames a
// second.
std::int64_t CVideoClip::framePeriodMicros() const { return 1000000 / displayFramesPerSecond(); }

bool CVideoClip::restartMpeg()
{
    m_frameIndex = -1;
    return m_mpeg.restart();
}

// Decodes pictures until one is due on screen: while playing, a picture whose display slot
// has already passed is dropped so that a slow frame does not slow the clip.
void CVideoClip::stepMpeg()
{
    // Two ends in a row without a picture between them finish the clip; otherwise a looping source
    // with no pictures would spin here forever.
    bool restartedWithoutPicture = false;
    for (;;) {
        if (m_mpeg.decodePicture() == CMpegDecoder::Result::EndOfSource) {
            const bool again = !restartedWithoutPicture && (m_loop || m_repeats > 0);
            if (!again || !restartMpeg()) {
                m_finished = true;
                m_playing = false;
                return;
            }
            // Without looping, 2 repeats give three plays in all.
            if (!m_loop)
                --m_repeats;
            restartedWithoutPicture = true;
            continue;
        }
        restartedWithoutPicture = false;
        ++m_frameIndex;
        m_width = m_mpeg.getWidth();
        m_height = m_mpeg.getHeight();
        if (!m_playing) {
            m_newFrame = true;
            return;
        }
        const std::int64_t period = framePeriodMicros();
        // With a period of 16666 and a picture due at 100000, a clock of 120000 is past 116666, so
        // the picture is dropped; the next is late only from 133332 and is shown. An early picture
        // is shown at once.
        const bool late = CClock::nowMicros() >= m_pictureDueMicros + period;
        m_pictureDueMicros += period;
        if (!late) {
            m_newFrame = true;
            return;
        }
    }
}

// While playing, the frame is the stream's sample for the time played; otherwise each step
// shows the next frame.
void CVideoClip::stepAvi()
{
    std::int32_t target = m_shownIndex + 1;
    if (m_playing) {
        const std::uint32_t now = CClock::tickCountMs();
        if (now != m_startTickMs) {
            // Unsigned subtraction survives the 32-bit tick count wrapping: from 0xFFFFFFF0 to
            // 0x10 is 32 ms. The sum is kept in 64 bits.
            m_elapsedMs += static_cast<std::uint32_t>(now - m_startTickMs);
            m_startTickMs = now;
            m_frameIndex = static_cast<std::int32_t>(m_aviVideo.frameForTime(m_elapsedMs));
        }
        target = m_frameIndex;
    }
    // Indexes start at 0, so in a clip of 250 frames target 250 is the first past the end.
    if (target >= m_aviVideo.getFrameCount()) {
        if (!restartAvi()) {
            m_finished = true;
            m_playing = false;
            return;
        }
        target = 0;
    }
    // A frame that cannot be decoded is passed over, keeping the picture before it.
    if (target != m_shownIndex && !showAviFrame(target)) {
        // Marking the frame as shown keeps the next step from trying it again, and lets untimed
        // stepping move beyond it.
        m_shownIndex = target;
        m_frameIndex = target;
    }
    m_aviAudio.readAhead();
}

// At the end: from frame 0 again with the sound restarted, while looping or repeats remain.
bool CVideoClip::restartAvi()
{
    if (!m_loop && m_repeats <= 0)
        return false;
    if (!m_loop)
        --m_repeats;
    m_elapsedMs = 0;
    m_startTickMs = CClock::tickCountMs();
    m_frameIndex = 0;
    // When frames are only being stepped through, the sound stays off.
    if (m_playing)
        m_aviAudio.play();
    return true;
}

bool CVideoClip::showAviFrame(std::int32_t index)
{
    if (!m_aviVideo.readFrame(index))
        return false;
    // The indexes move only after a successful read, so a failure leaves the last shown frame on
    // record.
    m_shownIndex = index;
    m_frameIndex = index;
    m_newFrame = true;
    return true;
}

bool CVideoClip::Seek(std::int32_t frame)
{
    if (m_kind != Kind::Avi || !m_open)
        return false;
    m_aviAudio.stop();
    m_playing = false;
    // A frame past the end returns false and marks the clip finished, with playback already
    // stopped; a negative one shows frame 0.
    if (frame >= m_aviVideo.getFrameCount()) {
        m_finished = true;
        return false;
    }
    m_finished = false;
    return showAviFrame(frame < 0 ? 0 : frame);
}

// The pointer leads into the decoder's own buffer, so copy the picture before the next Step(),
// Seek(), Stop() or Close(). Reading it does not clear m_newFrame.
const std::uint8_t* CVideoClip::FramePixels() const
{
    if (!m_open || !m_newFrame)
        return nullptr;
    return m_kind == Kind::Mpeg ? m_mpeg.pixels() : m_aviVideo.pixels();
}

std::int32_t CVideoClip::FramePitch() const
{
    if (m_kind == Kind::Mpeg)
        return m_mpeg.getPitch();
    if (m_kind == Kind::Avi)
        return m_aviVideo.getPitch();
    return 0;
}

std::int32_t CVideoClip::getFrameCount() const
{
    return m_kind == Kind::Avi ? static_cast<std::int32_t>(m_aviVideo.getFrameCount()) : 0;
}

// The MPEG decoder closes before its source is freed. Loop, repeats and the audio switch are kept,
// so values set before Open() survive the Close() it begins with.
void CVideoClip::Close()
{
    m_aviAudio.close();
    m_aviVideo.close();
    m_mpeg.close();
    m_mpegSource.reset();
    m_kind = Kind::None;
    m_open = m_playing = m_finished = m_newFrame = false;
    m_frameIndex = 0;
    m_shownIndex = -1;
    m_elapsedMs = 0;
    m_width = m_height = 0;
}
