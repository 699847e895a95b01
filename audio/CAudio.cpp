// Sounds: wave files in static OpenAL buffers or on a streaming player, MP3 on its player.
#include "audio/CAudio.h"

#include "audio/AudioDevice.h"
#include "audio/AudioVolume.h"
#include "audio/CMp3Decoder.h"
#include "audio/CStreamPlayer.h"
#include "log/ErrorLog.h"
#include "media/MediaKind.h"
#include "media/MediaReaders.h"

#include <AL/al.h>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* k3DMark = "(3D)";
constexpr float kMillisPerTick = AudioDevice::kFadeTickMicros / 1000.0f;
// Steps summed in floats miss their target by rounding; this close counts as reached.
constexpr float kFadeReachedWithin = 0.01f;

} // namespace

CAudio::CAudio() = default;

CAudio::~CAudio() { release(); }

bool CAudio::open(const char* locator, const char* password)
{
    release();
    if (locator == nullptr)
        return false;
    m_locator = locator;
    const std::size_t mark = m_locator.find(k3DMark);
    m_is3D = mark != std::string::npos;
    if (m_is3D)
        m_locator.erase(mark, std::strlen(k3DMark));

    const bool isMp3 = endsWithNoCase(m_locator.c_str(), ".mp3");
    if (!isMp3 && !endsWithNoCase(m_locator.c_str(), ".wav")) {
        logError("CAudio", "Not a sound file: %s", m_locator.c_str());
        return false;
    }
    MediaSource source = readSound(m_locator.c_str(), password);
    if (!source.found()) {
        logError("CAudio", "Cannot find sound %s", m_locator.c_str());
        return false;
    }
    if (isMp3)
        return openMp3(std::move(source.bytes), m_locator.c_str());
    return openWave(source.bytes.data(), source.bytes.size(), m_locator.c_str());
}

bool CAudio::openWave(const std::uint8_t* bytes, std::size_t size, const char* locator)
{
    WavInfo info;
    const WavError error = parseWav(bytes, size, info);
    if (error != WavError::None) {
        logError("CAudio", "Cannot load sound %s: %s", locator, describeWavError(error));
        return false;
    }
    return loadPcm(info.format, bytes + info.dataOffset, info.dataLength);
}

bool CAudio::openPcm(const PcmFormat& format, const std::uint8_t* samples, std::size_t size)
{
    release();
    m_is3D = false;
    m_locator = "clip audio";
    return loadPcm(format, samples, size);
}

bool CAudio::loadPcm(const PcmFormat& format, const std::uint8_t* samples, std::size_t size)
{
    m_format = format;
    m_dataLength = size;
    if (size == 0)
        return false;
    if (alFormatOf(format) == 0) {
        logError("CAudio", "Cannot play sound %s: %u channels of %u bits", m_locator.c_str(),
                 format.channels, format.bitsPerSample);
        return false;
    }
    m_type = Type::Wave;
    AudioDevice& device = AudioDevice::get();
    if (!device.isOpen()) {
        // The sound keeps no buffer and stays silent, yet counts as loaded.
        logError("CAudio", "Invalid requested driver");
        return true;
    }
    const bool made = device.hasStaticBuffers() ? makeStaticBuffer(samples, size) : makeWavePlayer(samples, size);
    if (!made) {
        logError("CAudio", "Cannot make a sound buffer for %s", m_locator.c_str());
        releaseDevice();
        m_type = Type::None;
        return false;
    }
    device.addSound(this);
    return true;
}

bool CAudio::makeStaticBuffer(const std::uint8_t* samples, std::size_t size)
{
    alGetError();
    alGenBuffers(1, &m_alBuffer);
    alBufferData(m_alBuffer, alFormatOf(m_format), samples, static_cast<ALsizei>(size),
                 static_cast<ALsizei>(m_format.samplesPerSecond));
    alGenSources(1, &m_alSource);
    alSourcei(m_alSource, AL_BUFFER, static_cast<ALint>(m_alBuffer));
    // Only a mono sound named 3D is placed by the listener; everything else plays unplaced.
    const bool placed = m_is3D && m_format.channels == 1 && AudioDevice::get().hasListener();
    alSourcei(m_alSource, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
    alSource3f(m_alSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(m_alSource, AL_ROLLOFF_FACTOR, 1.0f);
    if (alGetError() != AL_NO_ERROR)
        return false;
    applyAttenuation(static_cast<float>(AudioDevice::get().getMasterAttenuation()));
    return true;
}

bool CAudio::makeWavePlayer(const std::uint8_t* samples, std::size_t size)
{
    std::vector<std::uint8_t> block(samples, samples + size);
    m_player = std::make_unique<CStreamPlayer>(std::make_unique<CPcmBlockSource>(m_format, std::move(block)));
    m_player->setGain(AudioDevice::get().getMasterGain());
    return true;
}

bool CAudio::openMp3(std::vector<std::uint8_t> bytes, const char* locator)
{
    auto decoder = std::make_unique<CMp3Decoder>();
    if (!decoder->open(std::move(bytes))) {
        logError("CAudio", "Cannot load sound %s: %s", locator, decoder->error());
        return false;
    }
    m_format = decoder->format();
    m_type = Type::Mp3;
    m_player = std::make_unique<CStreamPlayer>(std::move(decoder));
    m_player->setGain(AudioDevice::get().getMasterGain());
    AudioDevice::get().addSound(this);
    return true;
}

void CAudio::play()
{
    if (hasStaticBuffer()) {
        alSourceStop(m_alSource);
        alSourcei(m_alSource, AL_LOOPING, m_looping.load() ? AL_TRUE : AL_FALSE);
        alSourcei(m_alSource, AL_BYTE_OFFSET, m_paused ? static_cast<ALint>(m_pausedPosition) : 0);
        alSourcePlay(m_alSource);
        m_paused = false;
        return;
    }
    if (!m_player)
        return;
    if (m_paused) {
        m_player->setLooping(m_looping.load());
        m_player->resume();
        m_paused = false;
        if (m_player->isRunning())
            return;
    }
    m_player->start(m_looping.load());
}

void CAudio::playLooping()
{
    m_looping.store(true);
    play();
}

void CAudio::stop()
{
    m_looping.store(false);
    m_paused = false;
    if (hasStaticBuffer())
        alSourceStop(m_alSource);
    else if (m_player)
        m_player->stop();
}

void CAudio::pause()
{
    if (m_paused)
        return;
    if (hasStaticBuffer()) {
        ALint state = AL_STOPPED;
        alGetSourcei(m_alSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            return;
        m_pausedPosition = getPlayPosition();
        alSourcePause(m_alSource);
        m_paused = true;
    } else if (m_player && m_player->isRunning()) {
        m_player->pause();
        m_paused = true;
    }
}

void CAudio::resume()
{
    if (m_paused)
        play();
}

bool CAudio::isPlaying() const
{
    if (hasStaticBuffer()) {
        if (m_paused)
            return false;
        ALint state = AL_STOPPED;
        alGetSourcei(m_alSource, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    if (!m_player)
        return false;
    // The wave output counts a paused sound as playing; the MP3 player does not.
    if (m_type == Type::Mp3)
        return m_player->isRunning() && !m_player->isPaused();
    return m_player->isRunning();
}

void CAudio::setVolume(int volume)
{
    if (!hasStaticBuffer())
        return;
    std::lock_guard lock(AudioDevice::get().fadeMutex());
    applyAttenuation(static_cast<float>(attenuationForVolume(volume)));
}

void CAudio::fadeOut(float seconds, int volume)
{
    if (!hasStaticBuffer())
        return;
    startFade(seconds, volume);
    AudioDevice::get().wakeForFade();
}

void CAudio::startFade(float seconds, int volume)
{
    std::lock_guard lock(AudioDevice::get().fadeMutex());
    float ticks = seconds * 1000.0f / kMillisPerTick;
    if (!(ticks >= 1.0f))   // also catches a NaN
        ticks = 1.0f;
    m_fadeStep = (-static_cast<float>(kQuietAttenuation) - std::fabs(m_attenuation)) / ticks;
    m_fadeTarget = -std::fabs(volume * 33.33f);
    m_fadingOut = true;
    m_nextTickMicros = 0;   // the first step is due at once
}

bool CAudio::stepFade(std::int64_t nowMicros)
{
    if (!m_fadingOut || !hasStaticBuffer())
        return false;
    if (nowMicros < m_nextTickMicros)
        return true;
    float attenuation = m_attenuation - m_fadeStep;
    if (attenuation <= m_fadeTarget + kFadeReachedWithin) {
        attenuation = m_fadeTarget;
        m_fadingOut = false;
        if (m_fadeTarget <= static_cast<float>(kQuietAttenuation)) {
            m_looping.store(false);
            alSourceStop(m_alSource);
        }
    }
    applyAttenuation(attenuation);
    m_nextTickMicros = nowMicros + AudioDevice::kFadeTickMicros;
    return m_fadingOut;
}

void CAudio::applyAttenuation(float attenuation)
{
    m_attenuation = attenuation;
    alSourcef(m_alSource, AL_GAIN, gainForAttenuation(attenuation));
}

float CAudio::getAttenuation() const
{
    std::lock_guard lock(AudioDevice::get().fadeMutex());
    return m_attenuation;
}

std::uint32_t CAudio::getPlayPosition() const
{
    if (!hasStaticBuffer())
        return 0;
    ALint offset = 0;
    alGetSourcei(m_alSource, AL_BYTE_OFFSET, &offset);
    return static_cast<std::uint32_t>(offset);
}


void CAudio::release()
{
    AudioDevice::get().removeSound(this);
    releaseDevice();
    m_player.reset();
    m_type = Type::None;
    m_looping.store(false);
    m_paused = false;
    m_fadingOut = false;
}

void CAudio::releaseDevice()
{
    if (m_alSource != 0) {
        alSourceStop(m_alSource);
        alDeleteSources(1, &m_alSource);
        m_alSource = 0;
    }
    if (m_alBuffer != 0) {
        alDeleteBuffers(1, &m_alBuffer);
        m_alBuffer = 0;
    }
    if (m_player)
        m_player->releaseDevice();
}
