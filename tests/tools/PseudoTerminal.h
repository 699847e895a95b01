// A program run in a pseudo-terminal of a given size, and a small terminal emulator that turns
// what it writes into the rows a user would see, for tests of terminal views.
#pragma once

#include "tests/tools/CabinetProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>
#include <utility>
#include <vector>

namespace cabinettest {

/// The screen of an xterm-like terminal: cursor movement, erasing, scrolling regions, insert and
/// delete, the alternate screen and UTF-8; colours and other attributes are ignored. Sequences it
/// does not know are kept in unknown, so a test can tell a gap in the emulator from a fault.
class TerminalScreen {
public:
    TerminalScreen(int rows, int columns) { resize(rows, columns); }

    // Sizes both grids, so a later switch of screens finds the right dimensions. Content stays at
    // the top left: growing adds blanks at the right and bottom, shrinking cuts cells off, and no
    // text is wrapped anew. The scrolling region becomes the whole screen again; going from 24 to
    // 30 rows sets m_bottom to 29.
    void resize(int rows, int columns)
    {
        for (Grid* grid : { &m_main, &m_alternate }) {
            grid->resize(static_cast<std::size_t>(rows));
            for (auto& row : *grid)
                row.resize(static_cast<std::size_t>(columns), " ");
        }
        m_rows = rows;
        m_columns = columns;
        m_top = 0;
        m_bottom = rows - 1;
        m_row = std::min(m_row, rows - 1);
        m_column = std::min(m_column, columns - 1);
        m_pendingWrap = false;
    }

    // The bytes may be cut anywhere, even inside a sequence or a UTF-8 character, because the
    // parser's state lives in members between calls.
    void feed(std::string_view bytes)
    {
        for (char c : bytes)
            take(static_cast<unsigned char>(c));
    }

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    /// One row of the screen in use, without trailing spaces.
    std::string row(int index) const { return rowOf(grid(), index); }
    /// The whole screen in use, rows joined by newlines.
    std::string text() const { return textOf(grid()); }
    /// The normal screen, whatever is in use now.
    std::string mainText() const { return textOf(m_main); }
    bool isAlternate() const { return m_onAlternate; }
    int timesEnteredAlternate() const { return m_enteredAlternate; }
    /// Lines the normal screen has scrolled into the scrollback.
    int mainScrolledOff() const { return m_mainScrolled; }
    // Entries gather over the object's life, written as "ESC " or "CSI " followed by what came.
    const std::vector<std::string>& unknown() const { return m_unknown; }

private:
    using Grid = std::vector<std::vector<std::string>>;
    // Says what the next byte belongs to. Charset lasts one byte, Csi runs to its final byte and
    // Osc to its terminator; each then returns to Ground, where bytes are text or controls.
    enum class Parse { Ground, Escape, Csi, Osc, Charset };

    const Grid& grid() const { return m_onAlternate ? m_alternate : m_main; }
    Grid& grid() { return m_onAlternate ? m_alternate : m_main; }

    // The index must lie within the grid, as it is not checked. Cells hold whole UTF-8 characters,
    // so an offset in the result is a byte position and not a column once a character such as £
    // comes before it.
    static std::string rowOf(const Grid& grid, int index)
    {
        std::string text;
        for (const std::string& cell : grid[static_cast<std::size_t>(index)])
            text += cell;
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased.
        return text.erase(text.find_last_not_of(' ') + 1);
    }
    // Blank rows at the end are dropped but those in between stay, so an untouched screen gives an
    // empty string.
    static std::string textOf(const Grid& grid)
    {
        std::string text;
        for (std::size_t i = 0; i < grid.size(); ++i)
            text += rowOf(grid, static_cast<int>(i)) + "\n";
        return text.erase(text.find_last_not_of('\n') + 1);
    }

    void take(unsigned char byte)
    {
        switch (m_parse) {
        case Parse::Ground: ground(byte); break;
        case Parse::Escape: escape(byte); break;
        case Parse::Csi: csi(byte); break;
        case Parse::Osc:
            // A sequence ended by ESC and a backslash has its ESC swallowed as content; the
            // backslash alone returns to Ground.
            if (byte == 0x07 || byte == '\\')
                m_parse = Parse::Ground;
            break;
        case Parse::Charset:
            // Only the '(' slot affects printing. A choice for the ')' slot is read, so that its
            // byte is not printed, and then dropped.
            if (m_charsetSlot == '(')
                m_lineDrawing = byte == '0';
            m_parse = Parse::Ground;
            break;
        }
    }

    void ground(unsigned char byte)
    {
        // Continuation bytes gather until the character is whole, and it is then printed as one
        // cell. For £, 0xc2 sets one byte outstanding and 0xa3 completes it.
        if (m_utf8Left > 0 && (byte & 0xc0) == 0x80) {
            m_utf8 += static_cast<char>(byte);
            if (--m_utf8Left == 0)
                print(m_utf8);
            return;
        }
        // Any other byte abandons a character left unfinished.
        m_utf8Left = 0;
        if (byte >= 0xc0) {
            m_utf8 = std::string(1, static_cast<char>(byte));
            // The lead byte tells how many more follow: 0xe2, which starts the line characters
            // below, leaves 2.
            m_utf8Left = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
            return;
        }
        switch (byte) {
        case 0x1b: m_parse = Parse::Escape; return;
        case '\r': m_column = 0; m_pendingWrap = false; return;
        // The column stays as it is; going back to the left edge takes a carriage return of its
        // own.
        case '\n': case 0x0b: case 0x0c: index(); return;
        case '\b': if (m_column > 0) --m_column; m_pendingWrap = false; return;
        // Goes to the next multiple of 8, held within the row: column 10 goes to 16, and column 75
        // of 80 goes to 79.
        case '\t': m_column = std::min(m_columns - 1, (m_column / 8 + 1) * 8); return;
        case 0x07: case 0x0e: case 0x0f: return;
        default: break;
        }
        if (byte >= 0x20 && byte < 0x7f)
            print(m_lineDrawing ? lineDrawing(static_cast<char>(byte)) : std::string(1, static_cast<char>(byte)));
    }

    // Covers straight lines and corners only; any other character comes out as itself.
    static std::string lineDrawing(char c)
    {
        switch (c) {
        case 'q': return "\u2500";
        case 'x': return "\u2502";
        case 'l': return "\u250c";
        case 'k': return "\u2510";
        case 'm': return "\u2514";
        case 'j': return "\u2518";
        default: return std::string(1, c);
        }
    }

    void escape(unsigned char byte)
    {
        // Set first, so a sequence of one byte is complete at once; the cases that expect more
        // bytes then choose another state.
        m_parse = Parse::Ground;
        switch (byte) {
        case '[': m_parse = Parse::Csi; m_parameters.clear(); return;
        case ']': m_parse = Parse::Osc; return;
        case '(': case ')': m_parse = Parse::Charset; m_charsetSlot = static_cast<char>(byte); return;
        // There is one saved position, shared by both screens.
        case '7': m_saved = { m_row, m_column }; return;
        case '8': m_row = m_saved.first; m_column = m_saved.second; m_pendingWrap = false; return;
        case 'D': index(); return;
        case 'E': m_column = 0; index(); return;
        case 'M': reverseIndex(); return;
        case 'c': resize(m_rows, m_columns); eraseAll(); m_row = m_column = 0; return;
        case '=': case '>': case '\\': return;
        default: m_unknown.push_back(std::string("ESC ") + static_cast<char>(byte)); return;
        }
    }

    // A missing or zero parameter takes the fallback, so a cursor movement given 0 still moves by
    // one. The erase commands pass a fallback of 0, since 0 is a real mode there.
    int parameter(std::size_t i, int fallback) const
    {
        const std::vector<int> values = numbers();
        return i < values.size() && values[i] > 0 ? values[i] : fallback;
    }
    // The added ';' closes the last number. "5;;7" gives 5, 0, 7, an empty string gives a single
    // 0, and markers are skipped, so "?1049" gives 1049.
    std::vector<int> numbers() const
    {
        std::vector<int> values;
        std::string digits;
        for (char c : m_parameters + ";") {
            if (c >= '0' && c <= '9') {
                digits += c;
            } else if (c == ';') {
                values.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
                digits.clear();
            }
        }
        return values;
    }

    void csi(unsigned char byte)
    {
        // Bytes below 0x40 are gathered, and the first one from 0x40 up ends the sequence and
        // names the command.
        if (byte < 0x40) {
            m_parameters += static_cast<char>(byte);   // digits, ';' and the markers '?', '!', '>'
            return;
        }
        m_parse = Parse::Ground;
        const bool isPrivate = !m_parameters.empty() && m_parameters[0] == '?';
        const int n = parameter(0, 1);
        m_pendingWrap = false;
        switch (byte) {
        case 'A': m_row = std::max(0, m_row - n); return;
        case 'B': m_row = std::min(m_rows - 1, m_row + n); return;
        case 'C': m_column = std::min(m_columns - 1, m_column + n); return;
        case 'D': m_column = std::max(0, m_column - n); return;
        case 'E': m_row = std::min(m_rows - 1, m_row + n); m_column = 0; return;
        case 'F': m_row = std::max(0, m_row - n); m_column = 0; return;
        case 'G': m_column = std::min(m_columns - 1, n - 1); return;
        case 'd': m_row = std::min(m_rows - 1, n - 1); return;
        // Positions arrive counted from 1 and are kept from 0: "5;1" becomes row 4, column 0, and
        // no parameters means the top left corner.
        case 'H': case 'f':
            m_row = std::min(m_rows - 1, parameter(0, 1) - 1);
            m_column = std::min(m_columns - 1, parameter(1, 1) - 1);
            return;
        case 'J': eraseDisplay(parameter(0, 0)); return;
        case 'K': eraseLine(parameter(0, 0)); return;
        // Blanks cells in place: nothing shifts and the cursor stays.
        case 'X': for (int i = 0; i < n && m_column + i < m_columns; ++i) cell(m_row, m_column + i).assign(1, ' '); return;
        case '@': insertCells(n); return;
        case 'P': deleteCells(n); return;
        // Acts only with the cursor inside the scrolling region, and moves only the rows from the
        // cursor to the region's bottom.
        case 'L': if (m_row >= m_top && m_row <= m_bottom) for (int i = 0; i < n; ++i) scrollDown(m_row, m_bottom); return;
        case 'M': if (m_row >= m_top && m_row <= m_bottom) for (int i = 0; i < n; ++i) scrollUp(m_row, m_bottom); return;
        case 'S': for (int i = 0; i < n; ++i) scrollUp(m_top, m_bottom); return;
        case 'T': for (int i = 0; i < n; ++i) scrollDown(m_top, m_bottom); return;
        // Repeats the last printed character; does nothing when none has been printed yet.
        case 'b': for (int i = 0; i < n && !m_last.empty(); ++i) print(m_last); return;
        // Both ends are counted from 1 and belong to the region. Without parameters the region is
        // the whole screen. The cursor goes to the top left either way.
        case 'r':
            m_top = parameter(0, 1) - 1;
            m_bottom = std::min(m_rows - 1, parameter(1, m_rows) - 1);
            m_row = m_column = 0;
            return;
        case 'h': case 'l': setMode(isPrivate, byte == 'h'); return;
        // Accepted without effect, so that they do not count as unknown.
        case 'm': case 't': case 'n': case 'c': case 's': case 'g': case 'p': case 'q': return;
        default: m_unknown.push_back("CSI " + m_parameters + static_cast<char>(byte)); return;
        }
    }

    // One sequence may set several modes. Those not handled here are passed over and are not added
    // to m_unknown.
    void setMode(bool isPrivate, bool on)
    {
        for (int mode : numbers()) {
            if (!isPrivate && mode == 4)
                m_insert = on;
            else if (isPrivate && mode == 7)
                m_autowrap = on;
            else if (isPrivate && (mode == 1049 || mode == 1047 || mode == 47))
                switchScreen(on, mode == 1049);
        }
    }

    void switchScreen(bool alternate, bool keepsCursor)
    {
        // A repeated request changes nothing, so the count holds real entries only and the main
        // screen's saved cursor is not overwritten.
        if (alternate == m_onAlternate)
            return;
        if (alternate) {
            if (keepsCursor)
                m_mainCursor = { m_row, m_column };
            // Must come before eraseAll, which clears the grid in use; the other way round the
            // normal screen would be wiped.
            m_onAlternate = true;
            ++m_enteredAlternate;
            eraseAll();
        } else {
            m_onAlternate = false;
            if (keepsCursor) {
                m_row = m_mainCursor.first;
                m_column = m_mainCursor.second;
            }
        }
    }

    std::string& cell(int row, int column)
    {
        return grid()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

    // Wrapping is put off: writing the last column leaves the cursor there, and only the next
    // character moves to a new row. A full row of 80 characters therefore scrolls nothing, even on
    // the bottom row. Without autowrap, further characters overwrite the last column. Each
    // character takes one cell, whatever its display width.
    void print(const std::string& character)
    {
        if (m_pendingWrap && m_autowrap) {
            m_column = 0;
            index();
        }
        m_pendingWrap = false;
        // In insert mode the rest of the row moves right first, so the write below fills the gap.
        if (m_insert)
            insertCells(1);
        cell(m_row, m_column) = character;
        m_last = character;
        if (m_column == m_columns - 1)
            m_pendingWrap = true;
        else
            ++m_column;
    }

    // Scrolls only from the bottom row of the region. Below the region the cursor moves down until
    // the last row of the screen and then stays.
    void index()
    {
        m_pendingWrap = false;
        if (m_row == m_bottom)
            scrollUp(m_top, m_bottom);
        else if (m_row < m_rows - 1)
            ++m_row;
    }

    void reverseIndex()
    {
        m_pendingWrap = false;
        if (m_row == m_top)
            scrollDown(m_top, m_bottom);
        else if (m_row > 0)
            --m_row;
    }

    void scrollUp(int top, int bottom)
    {
        Grid& g = grid();
        // Only lines leaving the top of the normal screen count as scrollback; a region that
        // starts lower down just loses them.
        if (!m_onAlternate && top == 0)
            ++m_mainScrolled;
        // Removing first makes the insertion land at the right place. For a region of 2 to 5, the
        // old rows 3 to 5 become 2 to 4, the blank one goes in at 5, and the rows below stay where
        // they were.
        g.erase(g.begin() + top);
        g.insert(g.begin() + bottom, std::vector<std::string>(static_cast<std::size_t>(m_columns), " "));
    }

    void scrollDown(int top, int bottom)
    {
        Grid& g = grid();
        // The mirror of scrollUp: the bottom row is dropped first, so the rows below the region
        // keep their places.
        g.erase(g.begin() + bottom);
        g.insert(g.begin() + top, std::vector<std::string>(static_cast<std::size_t>(m_columns), " "));
    }

    // Cells pushed past the right edge are lost, which keeps the row at its width.
    void insertCells(int n)
    {
        auto& row = grid()[static_cast<std::size_t>(m_row)];
        for (int i = 0; i < n; ++i) {
            row.insert(row.begin() + m_column, " ");
            row.pop_back();
        }
    }

    // Cells to the right move left and blanks fill the end, so the width stays the same even when
    // n exceeds the cells that remain.
    void deleteCells(int n)
    {
        auto& row = grid()[static_cast<std::size_t>(m_row)];
        for (int i = 0; i < n; ++i) {
            row.erase(row.begin() + m_column);
            row.push_back(" ");
        }
    }

    // Mode 0 clears from the cursor to the end, 1 from the start through the cursor, and 2 the
    // whole row. The cursor's own cell is cleared in all three.
    void eraseLine(int mode)
    {
        const int from = mode == 0 ? m_column : 0;
        const int to = mode == 1 ? m_column : m_columns - 1;
        for (int c = from; c <= to; ++c)
            cell(m_row, c).assign(1, ' ');
    }

    void eraseDisplay(int mode)
    {
        if (mode == 2 || mode == 3) {
            eraseAll();
            return;
        }
        // Clears the cursor's own row by the same mode; the loop then takes the whole rows below
        // it for mode 0 or above it for mode 1.
        eraseLine(mode);
        const int from = mode == 0 ? m_row + 1 : 0;
        const int to = mode == 0 ? m_rows - 1 : m_row - 1;
        for (int r = from; r <= to; ++r)
            for (int c = 0; c < m_columns; ++c)
                cell(r, c).assign(1, ' ');
    }

    void eraseAll()
    {
        for (auto& row : grid())
            for (std::string& c : row)
                c.assign(1, ' ');
    }

    Grid m_main;
    Grid m_alternate;
    int m_rows = 0;
    int m_columns = 0;
    int m_row = 0;
    int m_column = 0;
    // First and last row of the scrolling region, from 0 and both included.
    int m_top = 0;
    int m_bottom = 0;
    bool m_pendingWrap = false;   // the last column was written: the next character wraps first
    bool m_autowrap = true;
    bool m_insert = false;
    bool m_lineDrawing = false;
    bool m_onAlternate = false;
    int m_enteredAlternate = 0;
    int m_mainScrolled = 0;
    std::pair<int, int> m_saved{ 0, 0 };
    // Kept apart from m_saved, so that a program saving its cursor on the alternate screen does
    // not change where the normal one resumes.
    std::pair<int, int> m_mainCursor{ 0, 0 };
    Parse m_parse = Parse::Ground;
    char m_charsetSlot = '(';
    std::string m_parameters;
    std::string m_utf8;
    // Continuation bytes still to come for m_utf8.
    int m_utf8Left = 0;
    std::string m_last;
    std::vector<std::string> m_unknown;
};

/// A program started on the slave side of a new pseudo-terminal, as its controlling terminal,
/// with the given environment added; its output goes through a TerminalScreen.
class PseudoTerminal {
public:
    // The size is set when the terminal is opened, so the program sees it from its first query.
    // The child inherits the test's environment, with the given variables put over it. The parent
    // closes its copy of the slave; while that stayed open, the master would not report the
    // program's side as closed.
    PseudoTerminal(std::vector<std::string> program, int rows, int columns,
                   const std::vector<std::pair<std::string, std::string>>& environment)
        : m_screen(rows, columns)
    {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        int slave = -1;
        EXPECT_EQ(::openpty(&m_master, &slave, nullptr, nullptr, &size), 0);
        // Read before the fork, so that the program cannot have changed them yet.
        EXPECT_EQ(::tcgetattr(slave, &m_startModes), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_master);
            ::login_tty(slave);
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            execProgram(std::move(program));
        }
        ::close(slave);
    }
    ~PseudoTerminal()
    {
        // waitForExit sets m_pid to -1 once it has collected the process, so a number the system
        // may have given to another process is not signalled.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_master);
    }

    const TerminalScreen& screen() const { return m_screen; }
    pid_t pid() const { return m_pid; }
    // Written to the master, the keys pass through the terminal's line handling like real typing:
    // a 0x03 becomes SIGINT if the modes ask for it and is otherwise read as a byte.
    void type(std::string_view keys) { EXPECT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    /// Reads the program's output until the screen satisfies the predicate; false after the time.
    bool waitFor(const std::function<bool(const TerminalScreen&)>& done, int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The predicate is tried before any read, and again after each, so it must bear repeated
        // calls. Waiting in slices of 50 ms keeps the overrun past the deadline small.
        while (!done(m_screen)) {
            if (std::chrono::steady_clock::now() >= deadline || !pump(50))
                return done(m_screen);
        }
        return true;
    }
    bool waitForText(const std::string& text, int timeoutMs = 5000)
    {
        return waitFor([&](const TerminalScreen& s) { return s.text().find(text) != std::string::npos; }, timeoutMs);
    }
    /// A new size, as a window resized by its user; the kernel tells the program with SIGWINCH.
    void resize(int rows, int columns)
    {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        // Done before the kernel is told, so that what the program draws for the new size finds a
        // grid of that size.
        m_screen.resize(rows, columns);
        ::ioctl(m_master, TIOCSWINSZ, &size);
    }
    /// Reads everything until the program ends; its exit status, or -1 when it did not end in time.
    int waitForExit(int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            // Reading goes on during the wait, because a program blocked on a full terminal buffer
            // could not end.
            const bool open = pump(20);
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // Takes in what was written just before the end, such as the return to the normal
                // screen, so that checks after the exit see the final state.
                while (pump(20)) {}
                // Death by a signal is reported as in a shell: SIGKILL gives 128 + 9 = 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            // Once the slave side is closed pump returns at once, and without this pause the loop
            // would spin until the process can be collected.
            if (!open)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    /// The terminal's modes now, and as the program found them.
    termios modes() const
    {
        // On Linux the master gives the settings of the slave side, so they can be read even after
        // the program has gone.
        termios now{};
        ::tcgetattr(m_master, &now);
        return now;
    }
    const termios& startModes() const { return m_startModes; }

private:
    /// One wait for output of at most timeoutMs; false once the slave side is closed.
    bool pump(int timeoutMs)
    {
        pollfd fd{ m_master, POLLIN, 0 };
        // Silence counts as still open. When the other side has closed, poll reports it and the
        // read below fails, which gives false.
        if (::poll(&fd, 1, timeoutMs) <= 0)
            return true;
        char chunk[4096];
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        m_screen.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
        return true;
    }

    TerminalScreen m_screen;
    int m_master = -1;
    pid_t m_pid = -1;
    termios m_startModes{};
};

} // namespace cabinettest
