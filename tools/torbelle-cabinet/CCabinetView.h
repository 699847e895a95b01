// The simulator's live view in a terminal: ncurses on the alternate screen, with the money always
// in sight at the top, the buttons and lamps by name, the log of events (or the raw protocol) and
// the keys. Fits 80 x 24; a bigger terminal shows more of the log and longer lines.
#pragma once

#include "CCabinetSession.h"
#include "CCabinetWallet.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

struct screen;

/// What the view shows, gathered by the simulator at each redraw.
struct CabinetScreen {
    int port = 0;
    bool gameConnected = false;
    bool autoplay = false;
    std::string_view mode;
    WalletFigures money;
    std::int32_t openPlayId = -1;   // -1: no play open
    std::array<std::int32_t, CCabinetSession::kLines> lamps{};
    std::uint32_t closedMask = 0;   // bit n: input line n held closed
    const std::deque<std::string>* events = nullptr;
    const std::deque<std::string>* protocol = nullptr;
};

class CCabinetView {
public:
    CCabinetView() = default;
    ~CCabinetView();
    CCabinetView(const CCabinetView&) = delete;
    CCabinetView& operator=(const CCabinetView&) = delete;

    /// Takes over the terminal on standard output (keys stay on standard input for the caller to
    /// read); false when it is not a terminal ncurses knows.
    bool open();
    /// Gives the terminal back as it was, leaving the alternate screen. Safe to call twice.
    void close();
    bool isOpen() const { return m_screen != nullptr; }
    /// Takes the terminal's new size after a SIGWINCH; the next draw repaints everything.
    void resize();
    /// Switches the log between the money events and the raw protocol.
    void toggleLog() { m_showProtocol = !m_showProtocol; }
    void draw(const CabinetScreen& screen);

private:
    void drawTitle(const CabinetScreen& s);
    void drawMoney(const CabinetScreen& s);
    void drawLamps(const CabinetScreen& s);
    void drawLog(const CabinetScreen& s);
    void drawKeys();
    void drawRule(int row, std::string_view left, std::string_view right);
    /// Writes text from (row, column), cut to width columns, in this terminal's character set.
    void put(int row, int column, std::string_view text, int width, unsigned attributes = 0);

    screen* m_screen = nullptr;
    bool m_unicode = false;      // the terminal takes UTF-8: the pound sign and the lamp symbols
    bool m_showProtocol = false;
};
