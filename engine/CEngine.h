// The framework's one process-wide object: folders, the last error line, the quit flag, the generator.
#pragma once

#include "engine/CRandom.h"

#include <atomic>
#include <string>

class CEngine {
public:
    /// The single engine object, created on first use (which captures the working folder).
    static CEngine& get();

    /// The process's starting folder, captured when the engine object was made.
    const std::string& getWorkingFolder() const { return m_workingFolder; }
    /// Re-reads the current folder into the working folder (the default variables folder does this).
    void refreshWorkingFolder();

    /// The platform's (or shell's) variables path; empty when none has been named.
    const std::string& getPlatformVariablesPath() const { return m_platformVariablesPath; }
    void setPlatformVariablesPath(const std::string& path) { m_platformVariablesPath = path; }

    /// The folder of the journal, settings, saved variables and log, formed afresh at every call
    /// and created when missing: the platform's path, else "variable" in the working folder.
    std::string variablesFolder();

    /// The text of the most recent error-log entry.
    const std::string& getLastErrorLine() const { return m_lastErrorLine; }
    void setLastErrorLine(std::string line) { m_lastErrorLine = std::move(line); }

    /// Every loop of the game ends once this is set; any thread may set it.
    bool isQuitting() const { return m_quit.load(std::memory_order_acquire); }
    void setQuit(bool quit = true) { m_quit.store(quit, std::memory_order_release); }

    /// Every random draw of the program comes from here (main thread).
    CRandom& getRandom() { return m_random; }
    /// Seeds the generator from the clock, once at start-up.
    void seedRandomFromClock();

private:
    CEngine();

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
