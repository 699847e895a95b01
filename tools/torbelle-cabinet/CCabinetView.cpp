// Drawing the live view with ncurses. Rows from the top: the title, two rows of money, the
// buttons and lamps, the log, and the keys on the last row.
#include "CCabinetView.h"

#include "engine/Money.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Paints the simulator's state into a terminal through one curses screen. open() chooses the
// character set and colours, and each draw() then rebuilds the whole picture from the
// CabinetScreen it is handed: the window is erased, title, money, lamps, log and keys are written
// into stdscr, and one update goes to the terminal. Text passes through put(), which converts it
// to the terminal's character set and clips it to the window, so the drawing code may aim past the
// edges of a small one. Until open() succeeds, and again after close(), drawing and resizing do
// nothing.
constexpr int kTitleRow = 0;
constexpr int kMoneyRow = 1;        // and the row below it
constexpr int kLampsRuleRow = 3;
constexpr int kLampsRow = 4;        // lines 0-3 on the left, 4-7 on the right
constexpr int kHighLampsRow = 8;    // lines 8-15, which the game does not use
constexpr int kLogRuleRow = 9;
constexpr int kLogRow = 10;         // down to the row above the keys
constexpr int kMoneyColumnWidth = 26;
constexpr int kLampColumnWidth = 40;

// The values are curses colour pair numbers; pair 0 is the terminal's default, so kNoColour needs
// no init_pair in open().
enum Colour : short { kNoColour = 0, kYellow = 1, kGreen = 2, kCyan = 3 };

// How each lamp state looks: the game uses 2 for a button that invites a press and 3 for one
// just acted on.
struct LampLook {
    const char* word;
    const char* meaning;   // for the legend
    const char* symbol;
    char ascii;            // the symbol on a terminal without UTF-8
    Colour colour;
};

constexpr std::array<LampLook, 4> kLampLooks{{
    { "off",     "off",             "\u25cb", '.', kNoColour },
    { "lit",     "lit",             "\u25cf", '*', kYellow },
    { "invites", "invites a press", "\u25c9", '@', kGreen },
    { "acted",   "acted on",        "\u25c6", '#', kCyan },
}};

// The cabinet's buttons by input line; lamp 5 is Bet Up and lamp 6 Hold 3, whose key is 5.
constexpr std::array<const char*, 8> kLineNames{
    "Exit", "Cancel/Collect", "Transfer/Exchange", "Hold 1", "Hold 2", "Bet Up (and hold 3)", "Hold 3 (key 5)",
    "Start/Gamble",
};

const LampLook* lookOf(std::int32_t state)
{
    // Checks both ends before indexing, because the state may be any number: 2 gives the "invites"
    // look, while 4 or -1 gives null, which symbolOf and lampWord accept.
    return state >= 0 && state < static_cast<std::int32_t>(kLampLooks.size()) ? &kLampLooks[state] : nullptr;
}

std::string symbolOf(const LampLook* look, bool unicode)
{
    if (!look)
        return "?";
    return unicode ? look->symbol : std::string(1, look->ascii);
}

std::string lampWord(std::int32_t state)
{
    const LampLook* look = lookOf(state);
    return look ? look->word : "state " + std::to_string(state);
}

std::string pounds(std::int32_t pence)
{
    return "\u00a3" + formatMoney(pence);
}

// The game's text as it came: control bytes and anything beyond ASCII shown as marks.
std::string printable(const std::string& raw)
{
    std::string shown = raw;
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            c = '.';
        else if (byte >= 0x80)
            c = '?';
    }
    return shown;
}

// For a terminal without UTF-8: the pound sign spelt out, other characters beyond ASCII as '?'.
std::string toAscii(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += text[i];
        } else if (text.substr(i, 2) == "\u00a3") {
            // The pound sign is two bytes in UTF-8, so the second is skipped here; other
            // characters get their '?' at the lead byte, and their continuation bytes add nothing.
            out += "GBP ";
            ++i;
        } else if ((byte & 0xc0) != 0x80) {
            out += '?';
        }
    }
    return out;
}

// The first width characters of UTF-8 text (each of the view's characters takes one column).
std::string_view clipColumns(std::string_view text, int width)
{
    int columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80)
            continue;
        // Cuts before the first character that does not fit, never inside one: with width 2, "£50"
        // returns at the '0' and keeps the three bytes of "£5".
        if (columns++ == width)
            return text.substr(0, i);
    }
    return text;
}

int textColumns(std::string_view text)
{
    int columns = 0;
    for (char c : text)
        columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return columns;
}

} // namespace

CCabinetView::~CCabinetView()
{
    close();
}

bool CCabinetView::open()
{
    // The locale must be set first: nl_langinfo answers for the current locale, and curses uses it
    // when writing characters beyond ASCII.
    std::setlocale(LC_CTYPE, "");
    m_unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    m_screen = newterm(nullptr, stdout, stdin);
    if (!m_screen)
        return false;
    set_term(m_screen);
    cbreak();             // keys at once; Ctrl-C and Ctrl-Z still signal
    noecho();
    typeahead(-1);        // the simulator reads the keys itself, so never stop a redraw for them
    leaveok(stdscr, TRUE);
    curs_set(0);
    if (has_colors() && start_color() == OK) {
        // Lets -1 stand for the terminal's own background in the pairs below. Without colours the
        // pairs stay undefined, and the symbols and words still tell the lamp states apart.
        use_default_colors();
        init_pair(kYellow, COLOR_YELLOW, -1);
        init_pair(kGreen, COLOR_GREEN, -1);
        init_pair(kCyan, COLOR_CYAN, -1);
    }
    return true;
}

void CCabinetView::close()
{
    if (!m_screen)
        return;
    // endwin has to restore the terminal while the screen still exists; the null afterwards makes
    // a second call, such as the destructor's, do nothing.
    endwin();
    delscreen(m_screen);
    m_screen = nullptr;
}

void CCabinetView::resize()
{
    winsize size{};
    if (!m_screen || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return;
    resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);   // what the terminal shows after a resize is unknown: repaint it all
}

void CCabinetView::draw(const CabinetScreen& screen)
{
    if (!m_screen)
        return;
    // werase, unlike wclear, does not force a full repaint, so doupdate sends only the cells that
    // differ from what is already shown.
    werase(stdscr);
    drawTitle(screen);
    drawMoney(screen);
    drawLamps(screen);
    drawLog(screen);
    drawKeys();
    wnoutrefresh(stdscr);
    doupdate();
}

void CCabinetView::put(int row, int column, std::string_view text, int width, unsigned attributes)
{
    if (row < 0 || row >= LINES || column < 0 || column >= COLS || width <= 0)
        return;
    if (column + width > COLS)
        width = COLS - column;
    // Converts before clipping, because "GBP " takes four columns where the pound sign took one.
    // The temporary string lives until shown has copied the clipped view, and the copy gives
    // curses the terminating zero a view may lack.
    const std::string shown(clipColumns(m_unicode ? std::string(text) : toAscii(text), width));
    wattr_set(stdscr, attributes & ~A_COLOR, static_cast<short>(PAIR_NUMBER(attributes)), nullptr);
    mvwaddstr(stdscr, row, column, shown.c_str());
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void CCabinetView::drawTitle(const CabinetScreen& s)
{
    const std::string left = " torbelle-cabinet  127.0.0.1:" + std::to_string(s.port) +
                             (s.gameConnected ? "  game connected" : "  waiting for a game") +
                             (s.autoplay ? "  autoplay" : "");
    const std::string right = "mode " + std::string(s.mode) + " ";
    put(kTitleRow, 0, std::string(static_cast<std::size_t>(COLS), ' '), COLS, A_REVERSE);
    put(kTitleRow, 0, left, COLS, A_REVERSE | A_BOLD);
    const int leftEnd = textColumns(left) + 2;
    // Keeps the mode at the right edge unless it would come too near the left text: at 80 columns
    // with leftEnd 55, "mode live " (10 wide) starts at 70; at 60 columns it starts at 55 and
    // loses its last five characters.
    const int rightAt = COLS - textColumns(right) > leftEnd ? COLS - textColumns(right) : leftEnd;
    put(kTitleRow, rightAt, right, COLS - rightAt, A_REVERSE);
}

void CCabinetView::drawMoney(const CabinetScreen& s)
{
    struct Figure {
        const char* label;
        std::string amount;
    };
    const std::string openPlay = s.openPlayId > 0 ? std::to_string(s.openPlayId) : "none";
    const Figure figures[2][3] = {
        { { "Credit ", pounds(s.money.credit) }, { "Bank ", pounds(s.money.bank) },
          { "Spendable ", pounds(s.money.spendable) } },
        { { "Collectable ", pounds(s.money.collectable) }, { "Transferable ", pounds(s.money.transferable) },
          { "Open play ", openPlay } },
    };
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3; ++i) {
            const Figure& f = figures[row][i];
            const int column = 1 + i * kMoneyColumnWidth;
            const int labelWidth = textColumns(f.label);
            put(kMoneyRow + row, column, f.label, labelWidth);
            // The width leaves one blank column before the next figure: after "Transferable " (13)
            // the amount may take 12.
            put(kMoneyRow + row, column + labelWidth, f.amount, kMoneyColumnWidth - labelWidth - 1, A_BOLD);
        }
}

void CCabinetView::drawRule(int row, std::string_view left, std::string_view right)
{
    if (row >= LINES)
        return;
    mvwhline(stdscr, row, 0, m_unicode ? ACS_HLINE : '-', COLS);
    put(row, 1, left, COLS - 1, A_BOLD);
    const int rightAt = COLS - textColumns(right) - 1;
    // The right text is dropped whole when there is no room: the lamp legend is 45 wide, so it
    // shows at 80 columns (from column 34) and is left out at 66 (20 is not above 21).
    if (rightAt > textColumns(left) + 2)
        put(row, rightAt, right, textColumns(right));
}

void CCabinetView::drawLamps(const CabinetScreen& s)
{
    std::string legend;
    for (const LampLook& look : kLampLooks)
        legend += (legend.empty() ? " " : "  ") + symbolOf(&look, m_unicode) + " " + look.meaning;
    drawRule(kLampsRuleRow, " Buttons and lamps ", legend + " ");

    const int half = COLS / 2 < kLampColumnWidth ? COLS / 2 : kLampColumnWidth;
    for (int line = 0; line < static_cast<int>(kLineNames.size()); ++line) {
        const int row = kLampsRow + line % 4;
        const int column = line < 4 ? 0 : half;
        const bool closed = (s.closedMask >> line) & 1u;
        const LampLook* look = lookOf(s.lamps[line]);
        const unsigned lampAttributes = !look || look->colour == kNoColour
                                            ? (s.lamps[line] == 0 ? A_DIM : A_BOLD)
                                            : (COLOR_PAIR(look->colour) | A_BOLD);
        put(row, column + 1, std::to_string(line), 1, closed ? A_REVERSE | A_BOLD : A_BOLD);
        put(row, column + 3, kLineNames[line], 20);
        put(row, column + 24, symbolOf(look, m_unicode), 1, lampAttributes);
        put(row, column + 26, lampWord(s.lamps[line]), 9, lampAttributes);
        if (closed)
            put(row, column + 35, "down", 4, A_BOLD);
    }

    std::string high;
    for (int line = 8; line < CCabinetSession::kLines; ++line)
        if (s.lamps[line] != 0)
            high += "  " + std::to_string(line) + " " + lampWord(s.lamps[line]);
    put(kHighLampsRow, 1, "Lamps 8-15:" + (high.empty() ? std::string(" all off") : high.substr(1)), COLS - 1, A_DIM);
}

void CCabinetView::drawLog(const CabinetScreen& s)
{
    if (m_showProtocol)
        drawRule(kLogRuleRow, " Protocol: > to the game, < from it ", " p: events ");
    else
        drawRule(kLogRuleRow, " Events ", " p: raw protocol ");
    const std::deque<std::string>* log = m_showProtocol ? s.protocol : s.events;
    const int rows = LINES - 1 - kLogRow;
    if (!log || rows <= 0)
        return;
    const std::size_t shown = log->size() < static_cast<std::size_t>(rows) ? log->size() : static_cast<std::size_t>(rows);
    // Shows the tail of the log, newest lowest: at 24 lines there are 13 rows, so with 200
    // messages the first one shown has index 187.
    const std::size_t first = log->size() - shown;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string& line = (*log)[first + i];
        put(kLogRow + static_cast<int>(i), 1, m_showProtocol ? printable(line) : line, COLS - 1);
    }
}

void CCabinetView::drawKeys()
{
    put(LINES - 1, 0, std::string(static_cast<std::size_t>(COLS), ' '), COLS, A_REVERSE);
    put(LINES - 1, 0, " c coin \u00a31  n note \u00a310  x collect  0-7 buttons  t term  p protocol  q quit", COLS,
        A_REVERSE);
}
