// Platform attach: which cabinet platform the program runs on, where its variables folder lies,
// and the farewell to it at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class IAutomationDispatch;

/// Main thread only.
class CPlatformCommunicationProtocols {
public:
    enum Kind { kNone = 0, kItbox = 1, kAutomation = 2, kOpen = 3, kLibrary = 4, kCursorSocket = 5 };

    static constexpr const char* kAutomationClass = "ClientShell.ClientShellInterface3";
    static constexpr int kSocketPort = 6667;
    static constexpr int kCursorPort = 7475;
    static constexpr int kCursorAnswerMs = 20000;
    static constexpr std::uint32_t kNoShellEvent = 0x80000000u;
    static constexpr std::uint32_t kBankCacheMs = 1000;

    /// An option source as the user options answer it: lookup(key, kind).
    using OptionLookup = std::function<const std::string*(std::string_view key, int kind)>;

    /// The one process-wide object.
    static CPlatformCommunicationProtocols& get();

    /// Loads the platform library when there is one; reads options from the user options.
    CPlatformCommunicationProtocols();
    ~CPlatformCommunicationProtocols();
    CPlatformCommunicationProtocols(const CPlatformCommunicationProtocols&) = delete;
    CPlatformCommunicationProtocols& operator=(const CPlatformCommunicationProtocols&) = delete;

    /// Attaches (built-in option "11" between 1 and 6 overrides kind); true on success. On success
    /// the variables path also becomes the engine's platform variables path.
    bool attach(int kind);
    /// Ends the current attachment; the kind stays.
    void detach();

    int getPlatformKind() const { return m_kind; }
    const std::string& getVariablesPath() const { return m_variablesPath; }
    /// The shell's variables root, copied here before the first attach.
    void setVariablesPath(std::string path);

    /// The bank of the automation platform, read at most once a second; 0 when not attached there.
    std::int32_t readBank();

    /// Replaces the platform library (tests, or a library in another place); false when it cannot be
    /// loaded or lacks a function.
    bool loadPlatformLibrary(const std::string& path);
    void setOptionLookup(OptionLookup lookup) { m_lookup = std::move(lookup); }
    /// The game's price of play for stake level 0 (the game settings by default).
    void setPriceOfPlay(std::function<std::int32_t()> price) { m_priceOfPlay = std::move(price); }
    /// Raises the mouse cursor's show count until it is visible (the graphics layer installs it).
    void setShowCursor(std::function<void()> showCursor) { m_showCursor = std::move(showCursor); }
    /// Shortens the wait for the cursor platform's answer (tests).
    void setCursorAnswerMs(int ms) { m_cursorAnswerMs = ms; }

private:
    using GetVariablePath = void (*)(char* path);
    using GetEvent = std::int32_t (*)();

    int chooseKind(int kind);
    bool attachNone();
    bool attachSocket(int kind);
    bool attachAutomation();
    bool findStakeIndex(IAutomationDispatch& dispatch);
    bool attachLibrary();
    bool attachCursorSocket();
    bool connectSocket(int port);
    void sendFarewell(const char* text);
    void closeSocket();
    void payOddPenceToCredit();
    void unloadLibrary();
    void publishPath();

    std::string m_variablesPath;
    int m_kind = kNone;
    int m_socket = -1;
    void* m_library = nullptr;
    GetVariablePath m_getVariablePath = nullptr;
    GetEvent m_getEvent = nullptr;
    IAutomationDispatch* m_dispatch = nullptr;
    std::int32_t m_bankCache = 0;
    std::uint32_t m_bankReadMs = 0;
    bool m_bankRead = false;
    int m_cursorAnswerMs = kCursorAnswerMs;
    OptionLookup m_lookup;
    std::function<std::int32_t()> m_priceOfPlay;
    std::function<void()> m_showCursor;
};
