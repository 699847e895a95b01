// The process-wide audio device on OpenAL: its kind and name, master volume, listener and fades.
#pragma once

#include "audio/WavFormat.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CAudio;
struct ALCdevice_struct;
struct ALCcontext_struct;

/// The device kinds the graphics start asks for; the numbers are the game's.
enum class AudioDeviceKind : int {
    None = 0,
    Listener3D = 1,    // static buffers and a 3D listener ("DirectSound3D")
    Buffers = 2,       // static buffers ("DirectSound")
    WaveOut = 3,       // a streaming player per sound ("WinMultiMedia")
};

/// The OpenAL format of interleaved PCM, or 0 when OpenAL cannot play it (8 or 16 bits, one or
/// two channels).
int alFormatOf(const PcmFormat& format);

class AudioDevice {
public:
    /// Period of the fade steps, and the device thread's sleep between passes while a sound fades.
    static constexpr std::int64_t kFadeTickMicros = 50000;
    static constexpr std::int64_t kThreadSleepMicros = 10000;

    static AudioDevice& get();

    /// Opens the default output for kind 1, 2 or 3 and starts the device thread. Another kind
    /// logs "Invalid requested driver" and fails; an output that cannot be opened fails too.
    bool open(int kind);
    /// Stops the device thread, releases every sound's buffers and closes the output.
    void close();
    /// The shell's game sound volume 0 to 100 (anything else counts as 100): the starting
    /// attenuation of every sound loaded from now on.
    void setMasterVolume(int volume);
    std::int32_t getMasterAttenuation() const { return m_masterAttenuation; }
    /// The linear gain of the master attenuation: where a streamed sound starts.
    float getMasterGain() const;

    AudioDeviceKind getKind() const { return m_kind; }
    bool isOpen() const { return m_kind != AudioDeviceKind::None; }
    /// Kinds 1 and 2 keep each wave sound in a static buffer with its own volume.
    bool hasStaticBuffers() const { return m_kind == AudioDeviceKind::Listener3D || m_kind == AudioDeviceKind::Buffers; }
    /// "DirectSound3D", "DirectSound", "WinMultiMedia", or "" when closed.
    const char* getName() const;
    bool hasListener() const { return m_hasListener; }
    /// Moves the 3D listener (the frame loop follows the active camera); nothing without one.
    void setListenerPosition(float x, float y, float z);

    /// Sounds join the list once complete and leave it when released (main thread).
    void addSound(CAudio* sound);
    void removeSound(CAudio* sound);
    /// One pass of the device thread over the fading sounds, at the clock's current time; true
    /// while some sound still fades.
    bool applyFades();
    /// A sound's fade was asked: the device thread, asleep while nothing fades, steps it.
    void wakeForFade();
    /// Held while a sound's fade state or attenuation changes (main and device thread).
    std::mutex& fadeMutex() { return m_mutex; }

private:
    AudioDevice() = default;
    bool openOutput();
    void setUpListener();
    void run(std::stop_token stop);
    void stopThread();

    AudioDeviceKind m_kind = AudioDeviceKind::None;
    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    bool m_hasListener = false;
    std::int32_t m_masterAttenuation = 0;
    std::mutex m_mutex;              // guards m_sounds and the sounds' fade state
    std::vector<CAudio*> m_sounds;
    bool m_fading = false;           // guarded by m_mutex: some sound may be fading
    std::condition_variable_any m_fadeAsked;
    std::jthread m_thread;
};
