// A player thread that streams a PCM source through one OpenAL source.
#pragma once

#include "audio/PcmSource.h"

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

/// Plays a source once or looping on a thread of its own: the wave output's per-sound player
/// and the MP3 player. Control calls come from the owner's thread; the thread owns the source
/// while it runs.
class CStreamPlayer {
public:
    explicit CStreamPlayer(std::unique_ptr<IPcmSource> source);
    ~CStreamPlayer();
    CStreamPlayer(const CStreamPlayer&) = delete;
    CStreamPlayer& operator=(const CStreamPlayer&) = delete;

    /// Ends any running playback and plays from the first sample, on a thread at the options'
    /// priority; false without an open device or with a format OpenAL cannot play.
    bool start(bool looping);
    /// Ends playback and waits for the thread.
    void stop();
    void pause();
    void resume();
    /// The looping flag is read by the thread at each end of the source.
    void setLooping(bool looping) { m_looping.store(looping); }

    /// True from start() until the source has played out or stop() (paused included).
    bool isRunning() const { return m_running.load(); }
    bool isPaused() const { return m_paused.load(); }
    void setGain(float gain);

    /// Frees the OpenAL objects; start() makes them again.
    void releaseDevice();

private:
    static constexpr std::size_t kBufferCount = 6;
    static constexpr std::size_t kChunkBytes = 8192;

    bool makeDeviceObjects();
    void run(std::stop_token stop, int priorityLevel);
    void refill(std::vector<std::uint8_t>& chunk, bool& ended);

    std::unique_ptr<IPcmSource> m_source;
    int m_alFormat = 0;
    unsigned m_alSource = 0;
    std::array<unsigned, kBufferCount> m_alBuffers{};
    std::vector<unsigned> m_freeBuffers;   // player thread while it runs
    std::atomic<bool> m_looping{false};    // written by the owner
    std::atomic<bool> m_paused{false};     // written by the owner
    std::atomic<bool> m_running{false};    // set by start(), cleared by the thread at its end
    std::atomic<float> m_gain{1.0f};
    std::jthread m_thread;
};
