// The simulator's event loop: the listening socket, one game connection, the script or the
// keyboard, held buttons, autoplay and the live view.
#pragma once

#include "CAutoplayer.h"
#include "CCabinetEventLog.h"
#include "CCabinetLedger.h"
#include "CCabinetSession.h"
#include "CCabinetView.h"
#include "CCabinetWallet.h"
#include "shell/ShellRequest.h"

#include <cstdint>
#include <string>
#include <vector>

enum class CabinetInput { Keys, Script, None };

struct CabinetOptions {
    CabinetConfig config;
    CabinetInput input = CabinetInput::Keys;
    bool autoplay = false;
    std::uint32_t autoplaySeed = 1;
    std::uint32_t walkUpMs = 5000;   // attract before autoplay's first coin
    std::string ledgerPath;
};

class CCabinetApp {
public:
    static constexpr std::uint32_t kTapMs = 250;

    explicit CCabinetApp(CabinetOptions options);
    ~CCabinetApp();

    /// Opens the ledger and the listening socket; false with a message on failure.
    bool open(std::string& error);
    /// Serves until "quit", the quit key, the end of the script or a signal (the terminal is given
    /// back as it was on each of them). Returns the exit code.
    int run();
    int port() const { return m_port; }

    /// One script line; returns its JSON answer. Sets the quit flag for "quit".
    std::string command(const std::string& line);

private:
    struct Release {
        int line;
        std::uint32_t atMs;
    };
    /// A drop waiting for the game's next request of a kind ("newp", "endp"; empty: none),
    /// before or after the wallet has acted on it.
    struct PendingDrop {
        std::string command;
        bool afterActing = false;
    };

    /// Listens on the configured port, or on the port it listened on before; false with a message.
    bool listen(std::string& error);
    void acceptGame();
    void readGame();
    void closeGame(const char* why);
    /// Closes the game's connection and the listening socket, as a shell that goes away does.
    void hangUp(const char* why);
    /// The request a drop waits for: acted on or not, then the connection goes.
    void dropAt(const std::string& body);
    void sendToGame(const std::string& body);
    void readScript();
    void readKeys();
    void onKey(char key);
    void press(int line);
    void release(int line);
    void tap(int line);
    void tapTogether(std::uint32_t lines);
    /// Into the wallet, and the new figures to the game; false when the wallet cannot hold it.
    bool coin(std::int32_t pence);
    void releaseDue(std::uint32_t nowMs);
    void autoplay(std::uint32_t nowMs);
    /// The keys' terminal: the live view when standard output is a terminal too, otherwise keys
    /// alone; no terminal, no keys.
    void openTerminal();
    void draw();
    std::string walletJson() const;
    std::string lampsJson() const;
    void enterRawTerminal();
    void leaveRawTerminal();

    CabinetOptions m_options;
    CCabinetLedger m_ledger;
    CCabinetWallet m_wallet;
    CCabinetSession m_session;
    CShellRequestSplitter m_splitter;
    int m_listener = -1;
    int m_game = -1;
    int m_port = 0;
    PendingDrop m_drop;
    bool m_quit = false;
    bool m_inputOpen = true;
    std::string m_scriptPending;
    std::vector<Release> m_releases;
    CAutoplayer m_autoplayer;
    CCabinetEventLog m_events;
    CCabinetView m_view;
    bool m_dirty = true;
    bool m_rawTerminal = false;   // keys without the view: the terminal's own modes changed
};
