// The audio device: the OpenAL output, its listener and the thread that steps volume fades.
#include "audio/AudioDevice.h"

#include "audio/AudioVolume.h"
#include "audio/CAudio.h"
#include "settings/ThreadPriority.h"
#include "engine/CClock.h"
#include "log/ErrorLog.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace {

constexpr ALCint kOutputRate = 44100;
// The listener's distance factor: so small that the distance between units never reaches a
// metre, which keeps 3D placement from changing the pitch. OpenAL only shifts the pitch for
// velocities, which nothing sets, so the value is kept for its meaning and not passed on.
[[maybe_unused]] constexpr float kListenerDistanceFactor = 1.1754944e-38f;

} // namespace

int alFormatOf(const PcmFormat& format)
{
    if (format.channels == 1 && format.bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (format.channels == 1 && format.bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (format.channels == 2 && format.bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (format.channels == 2 && format.bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return 0;
}

AudioDevice& AudioDevice::get()
{
    // Never destroyed: sounds held by other process-wide objects release themselves at exit,
    // whatever the order in which those objects go.
    static AudioDevice* const device = new AudioDevice();
    return *device;
}

bool AudioDevice::open(int kind)
{
    if (kind < 1 || kind > 3) {
        logError("CVideoDevice", "Invalid requested driver");
        return false;
    }
    if (!openOutput())
        return false;
    m_kind = static_cast<AudioDeviceKind>(kind);
    setUpListener();

    stopThread();
    const int level = threadPriorityLevel();
    m_thread = std::jthread([this, level](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "audio-fades");
        applyThreadPriority(level);
        run(stop);
    });
    return true;
}

// One OpenAL device and context serve every kind; a second open keeps them.
bool AudioDevice::openOutput()
{
    if (m_context != nullptr)
        return true;
    m_device = alcOpenDevice(nullptr);
    if (m_device == nullptr) {
        logError("CAudio", "Cannot open the default sound output");
        return false;
    }
    const ALCint attributes[] = { ALC_FREQUENCY, kOutputRate, 0 };
    m_context = alcCreateContext(m_device, attributes);
    if (m_context == nullptr || alcMakeContextCurrent(m_context) == ALC_FALSE) {
        logError("CAudio", "Cannot create a sound context on %s",
                 alcGetString(m_device, ALC_DEVICE_SPECIFIER));
        if (m_context != nullptr)
            alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        return false;
    }
    return true;
}

// Kind 1 places the listener at the origin with unit Doppler and roll-off; others hear every
// sound unplaced.
void AudioDevice::setUpListener()
{
    m_hasListener = m_kind == AudioDeviceKind::Listener3D;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
}

void AudioDevice::stopThread()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void AudioDevice::close()
{
    stopThread();
    std::vector<CAudio*> sounds;
    {
        std::lock_guard lock(m_mutex);
        sounds = m_sounds;
    }
    for (CAudio* sound : sounds)
        sound->releaseDevice();
    if (m_context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }
    m_context = nullptr;
    m_device = nullptr;
    m_kind = AudioDeviceKind::None;
    m_hasListener = false;
}

void AudioDevice::setMasterVolume(int volume) { m_masterAttenuation = masterAttenuation(volume); }

float AudioDevice::getMasterGain() const { return gainForAttenuation(static_cast<float>(m_masterAttenuation)); }

const char* AudioDevice::getName() const
{
    switch (m_kind) {
    case AudioDeviceKind::None: return "";
    case AudioDeviceKind::Listener3D: return m_hasListener ? "DirectSound3D" : "DirectSound";
    case AudioDeviceKind::Buffers: return "DirectSound";
    case AudioDeviceKind::WaveOut: return "WinMultiMedia";
    }
    return "";
}

void AudioDevice::setListenerPosition(float x, float y, float z)
{
    if (m_hasListener)
        alListener3f(AL_POSITION, x, y, z);
}

void AudioDevice::addSound(CAudio* sound)
{
    std::lock_guard lock(m_mutex);
    if (std::find(m_sounds.begin(), m_sounds.end(), sound) == m_sounds.end())
        m_sounds.push_back(sound);
}

void AudioDevice::removeSound(CAudio* sound)
{
    std::lock_guard lock(m_mutex);
    m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), sound), m_sounds.end());
}

bool AudioDevice::applyFades()
{
    const std::int64_t nowMicros = CClock::nowMicros();
    std::lock_guard lock(m_mutex);
    bool fading = false;
    for (CAudio* sound : m_sounds)
        fading = sound->stepFade(nowMicros) || fading;
    m_fading = fading;
    return fading;
}

void AudioDevice::wakeForFade()
{
    {
        std::lock_guard lock(m_mutex);
        m_fading = true;
    }
    m_fadeAsked.notify_all();
}

// Polls while a sound fades, as the steps fall due; sleeps until a fade is asked otherwise.
void AudioDevice::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(m_mutex);
            if (!m_fadeAsked.wait(lock, stop, [this] { return m_fading; }))
                return;
        }
        if (applyFades())
            std::this_thread::sleep_for(std::chrono::microseconds(kThreadSleepMicros));
    }
}
