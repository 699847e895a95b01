// The framework's one process-wide object: folders, the last error line, the quit flag, the generator.
#pragma once

#include "engine/CRandom.h"

#include <atomic>
#include <mutex>
#include <string>

class CEngine {
public:
    /// The single engine object, created on first use (which captures the working folder).
    static CEngine& get();

    /// The process's starting folder, captured when the engine object was made.
    std::string getWorkingFolder() const;
    /// Re-reads the current folder into the working folder (the default variables folder does this).
    void refreshWorkingFolder();

    /// The platform's (or shell's) variables path; empty when none has been named.
    std::string getPlatformVariablesPath() const;
    void setPlatformVariablesPath(const std::string& path);

    /// The folder of the journal, settings, saved variables and log, formed afresh at every call
    /// and created when missing: the platform's path, else "variable" in the working folder.
    std::string variablesFolder();

    /// The text of the most recent error-log entry.
    std::string getLastErrorLine() const;
    void setLastErrorLine(std::string line);

    /// Every loop of the game ends once this is set; any thread may set it.
    bool isQuitting() const { return m_quit.load(std::memory_order_acquire); }
    void setQuit(bool quit = true) { m_quit.store(quit, std::memory_order_release); }

    /// Every random draw of the program comes from here (main thread).
    CRandom& getRandom() { return m_random; }
    /// Seeds the generator from the clock, once at start-up.
    void seedRandomFromClock();

private:
    CEngine();

    // The texts are read and written from the main thread and from workers that log (the shell
    // link), so they are copied in and out under this lock.
    mutable std::mutex m_textMutex;
    std::string m_workingFolder;
    std::string m_platformVariablesPath;
    std::string m_lastErrorLine;
    std::atomic<bool> m_quit{false};
    CRandom m_random;
};

/// Shorthands for the engine's generator, used throughout the game.
inline std::uint32_t random(std::uint32_t n) { return CEngine::get().getRandom().random(n); }
inline float randomReal(float max, int resolution = 0) { return CEngine::get().getRandom().randomReal(max, resolution); }
inline bool chance(int percent) { return CEngine::get().getRandom().chance(percent); }
