// One sound: a wave file in a static buffer or a streaming player, or an MP3 on its player.
#pragma once

#include "audio/WavFormat.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStreamPlayer;

class CAudio {
public:
    enum class Type { None = 0, Wave = 1, Mp3 = 2 };

    CAudio();
    ~CAudio();
    CAudio(const CAudio&) = delete;
    CAudio& operator=(const CAudio&) = delete;

    /// Loads a ".wav" or ".mp3" by the sound search order (disk, named package or zip member,
    /// default package). "(3D)" anywhere in the locator asks for 3D placement. False when the
    /// file is missing, not PCM, without data, or not MP3.
    bool open(const char* locator, const char* password);
    /// Makes a wave sound from PCM samples already in memory (a clip's audio track).
    bool openPcm(const PcmFormat& format, const std::uint8_t* samples, std::size_t size);

    /// From the beginning, or from where it was paused; once or looping by the looping flag.
    void play();
    void playLooping();
    /// Clears the looping and paused flags and stops at once.
    void stop();
    /// Holds the sound where it is; play() or resume() continue from there.
    void pause();
    void resume();
    bool isPlaying() const;
    /// Wave sounds with static buffers only: 0 to 100 by the volume rule.
    void setVolume(int volume);
    /// Wave sounds with static buffers only: fades toward -(volume x 33.33) over about the given
    /// seconds; reaching -3333 or lower stops the sound.
    void fadeOut(float seconds, int volume);
    /// Stops the sound and frees its buffer or player; the object can be opened again.
    void release();

    Type getType() const { return m_type; }
    bool is3D() const { return m_is3D; }
    bool isLooping() const { return m_looping.load(); }
    const PcmFormat& getFormat() const { return m_format; }
    std::size_t getDataLength() const { return m_dataLength; }
    /// The current attenuation in hundredths of a decibel (static buffers).
    float getAttenuation() const;
    /// Play position in bytes of sample data (static buffers).
    std::uint32_t getPlayPosition() const;

    /// The device thread's fade step; the device's fade mutex is held. True while it fades.
    bool stepFade(std::int64_t nowMicros);
    /// Frees what belongs to the output (the device is closing); the sound stays unplayable.
    void releaseDevice();

private:
    bool loadPcm(const PcmFormat& format, const std::uint8_t* samples, std::size_t size);
    bool openWave(const std::uint8_t* bytes, std::size_t size, const char* locator);
    bool openMp3(std::vector<std::uint8_t> bytes, const char* locator);
    bool makeStaticBuffer(const std::uint8_t* samples, std::size_t size);
    bool makeWavePlayer(const std::uint8_t* samples, std::size_t size);
    void applyAttenuation(float attenuation);
    /// fadeOut's new fade state, under the device's fade mutex.
    void startFade(float seconds, int volume);
    bool hasStaticBuffer() const { return m_alSource != 0; }

    Type m_type = Type::None;
    bool m_is3D = false;
    std::atomic<bool> m_looping{false};   // main thread; the fade step clears it when it stops
    bool m_paused = false;
    std::uint32_t m_pausedPosition = 0;
    PcmFormat m_format;
    std::size_t m_dataLength = 0;
    std::string m_locator;

    unsigned m_alBuffer = 0;
    unsigned m_alSource = 0;
    std::unique_ptr<CStreamPlayer> m_player;   // wave output and MP3

    // Guarded by the device's fade mutex.
    float m_attenuation = 0.0f;
    bool m_fadingOut = false;
    float m_fadeTarget = 0.0f;
    float m_fadeStep = 0.0f;
    std::int64_t m_nextTickMicros = 0;
};
