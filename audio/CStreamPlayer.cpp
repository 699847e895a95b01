// Streaming a PCM source through OpenAL on a player thread.
#include "audio/CStreamPlayer.h"

#include "audio/AudioDevice.h"
#include "settings/ThreadPriority.h"

#include <AL/al.h>
#include <chrono>
#include <pthread.h>

// Playback circulates a fixed set of buffers: the player thread takes back the played ones,
// refill() loads them from the source and queues them again. The owner steers the thread through
// atomics and a stop token. No OpenAL object is made before start().
CStreamPlayer::CStreamPlayer(std::unique_ptr<IPcmSource> source) : m_source(std::move(source)) {}

CStreamPlayer::~CStreamPlayer() { releaseDevice(); }

bool CStreamPlayer::makeDeviceObjects()
{
    if (m_alSource != 0)
        return true;
    if (!AudioDevice::get().isOpen())
        return false;
    m_alFormat = alFormatOf(m_source->format());
    if (m_alFormat == 0)
        return false;
    // Clears any earlier error, so that the check below speaks for these two calls alone.
    alGetError();
    alGenSources(1, &m_alSource);
    alGenBuffers(static_cast<ALsizei>(kBufferCount), m_alBuffers.data());
    if (alGetError() != AL_NO_ERROR) {
        releaseDevice();
        return false;
    }
    alSourcei(m_alSource, AL_SOURCE_RELATIVE, AL_TRUE);
    // setGain() may have run before there was a source; its stored value takes effect here.
    alSourcef(m_alSource, AL_GAIN, m_gain.load());
    return true;
}

void CStreamPlayer::releaseDevice()
{
    // The thread uses the source and buffers, so it must be joined before they are deleted.
    stop();
    // The source goes before the buffers, because OpenAL refuses to delete a buffer still attached
    // to a source.
    if (m_alSource != 0) {
        alDeleteSources(1, &m_alSource);
        m_alSource = 0;
    }
    if (m_alBuffers[0] != 0) {
        alDeleteBuffers(static_cast<ALsizei>(kBufferCount), m_alBuffers.data());
        m_alBuffers.fill(0);
    }
}

bool CStreamPlayer::start(bool looping)
{
    // The old thread must be gone before the rewind and the reset of m_freeBuffers, both of which
    // it would be using.
    stop();
    if (!makeDeviceObjects() || !m_source->rewind())
        return false;
    m_looping.store(looping);
    m_paused.store(false);
    m_freeBuffers.assign(m_alBuffers.begin(), m_alBuffers.end());
    // Set before the thread exists; set afterwards, it could overwrite the false stored by a
    // thread that ended at once.
    m_running.store(true);
    const int priorityLevel = threadPriorityLevel();   // options are read on the owner's thread
    m_thread = std::jthread([this, priorityLevel](std::stop_token stop) { run(stop, priorityLevel); });
    return true;
}

void CStreamPlayer::stop()
{
    // A thread that has played out by itself is still joinable and is collected here too.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_paused.store(false);
    m_running.store(false);
}

void CStreamPlayer::pause()
{
    if (!m_running.load())
        return;
    // The flag is set before the source is paused, so that the thread's next look does not start
    // it again.
    m_paused.store(true);
    alSourcePause(m_alSource);
}

void CStreamPlayer::resume()
{
    // The exchange makes resume() do nothing unless a pause was in force.
    if (!m_paused.exchange(false))
        return;
    if (m_running.load())
        alSourcePlay(m_alSource);
}

void CStreamPlayer::setGain(float gain)
{
    m_gain.store(gain);
    if (m_alSource != 0)
        alSourcef(m_alSource, AL_GAIN, gain);
}

// Queues decoded chunks into the free buffers; ended turns true when the source has no more.
void CStreamPlayer::refill(std::vector<std::uint8_t>& chunk, bool& ended)
{
    bool rewoundWithoutData = false;
    while (!ended && !m_freeBuffers.empty()) {
        const long got = m_source->read(chunk.data(), chunk.size());
        // ended stays false, so the next round of run() asks the source again.
        if (got == IPcmSource::kNotYet)
            return;
        if (got == IPcmSource::kEnd) {
            // A source that is empty right after a rewind would loop forever without sound.
            if (m_looping.load() && !rewoundWithoutData && m_source->rewind()) {
                rewoundWithoutData = true;
                continue;
            }
            ended = true;
            return;
        }
        // Data has arrived since the last rewind, so the next end may loop again.
        rewoundWithoutData = false;
        const unsigned buffer = m_freeBuffers.back();
        m_freeBuffers.pop_back();
        // OpenAL copies the samples, which lets the same chunk serve for the next buffer.
        alBufferData(buffer, m_alFormat, chunk.data(), static_cast<ALsizei>(got),
                     static_cast<ALsizei>(m_source->format().samplesPerSecond));
        alSourceQueueBuffers(m_alSource, 1, &buffer);
    }
}

void CStreamPlayer::run(std::stop_token stop, int priorityLevel)
{
    pthread_setname_np(pthread_self(), "audio-player");
    applyThreadPriority(priorityLevel);
    std::vector<std::uint8_t> chunk(kChunkBytes);
    bool ended = false;
    while (!stop.stop_requested()) {
        ALint processed = 0;
        // Only buffers that have finished playing may be unqueued.
        alGetSourcei(m_alSource, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_alSource, 1, &buffer);
            m_freeBuffers.push_back(buffer);
        }
        refill(chunk, ended);

        ALint queued = 0;
        ALint state = AL_STOPPED;
        alGetSourcei(m_alSource, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(m_alSource, AL_SOURCE_STATE, &state);
        // The queue count includes buffers still playing, so the last chunks are heard before the
        // thread leaves.
        if (ended && queued == 0)
            break;
        // Starts the source, and restarts it after an underrun; a paused source waits (and is
        // paused again should this thread have restarted it just as the owner paused it).
        if (m_paused.load()) {
            if (state == AL_PLAYING)
                alSourcePause(m_alSource);
        } else if (state != AL_PLAYING && queued > 0) {
            alSourcePlay(m_alSource);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(AudioDevice::kThreadSleepMicros));
    }
    alSourceStop(m_alSource);
    // Detaching works only on a stopped source, hence the stop first. It leaves all the buffers
    // reusable by the next start().
    alSourcei(m_alSource, AL_BUFFER, 0);   // unqueues every buffer
    m_running.store(false);
}
