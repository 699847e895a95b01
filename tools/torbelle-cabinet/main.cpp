// torbelle-cabinet: a cabinet simulator, the shell's side of the game's link, for development,
// tests and demonstrations.
#include "CCabinetApp.h"

#include "shell/ShellFraming.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const char* const kHelp = R"(Usage: torbelle-cabinet [options]

A cabinet simulator: it listens on 127.0.0.1 and plays the shell for one game at a time.

Options:
  --port N        port to listen on (default 6669; 0 picks a free one, and with --script
                  the first output line is {"listening": N})
  --rtp N         return percentage given to the game, 0 to 100 (default 85)
  --sap TEXT      stakes and prizes, "STAKE:PRIZE" or "STAKE:PRIZE|STAKE:PRIZE", stakes 50,
                  100 or 200 and prizes above 0 (default "50:7000|100:7000")
  --mode TEXT     shell mode: live, demo, ... (default live)
  --vars DIR      variables root given to the game (default none: the game's own folder)
  --gsounds N     game sound volume 0 to 100 (default 100)
  --cursor N      1 shows the mouse cursor, 0 hides it (default 0)
  --mid N         the request id the game numbers from after the handshake (default 1000)
  --script        read line commands on standard input instead of keys
  --autoplay      play by itself as a sensible player would (see Autoplay below)
  --seed N        the autoplay player's seed, 1 or more (default 1): the same seed makes the
                  same choices whenever the game shows the same lamps
  --walk-up S     seconds of attract, from the game's first lamp, before autoplay's first coin
                  (default 5)
  --ledger FILE   append one JSON line per money event to FILE
  --help          show this text

Money (all in pence), as a UK cabinet keeps it:
  credit is the coins inserted, bank the winnings. Both can be played: spendable =
  credit + bank, and a stake is taken from credit first, then from bank. Only the bank is
  paid out: collectable = bank, and collect pays the bank and leaves credit to be played
  (so a 20p coin leaves the game in attract asking for the rest of a stake). Transfer
  moves the whole bank into credit: transferable = bank. Payouts are instant: paying = 0.
  In demo mode a free-play request grants 3000 credit when credit is 0.
  Every reply and every change of the wallet sends the money fields to the game.

Plays: each accepted stake opens a play with the next play id; the win reported at its end
  ("endp") is paid into bank once, and only for the open play. A stake the wallet cannot
  cover is refused (play id -1). An end with no play id, an id never issued, a play that
  has ended already or was left behind by a later stake, no win amount or a negative win
  pays nothing. Refusals are answered with the money fields and "reason=TEXT".

Keys (in a terminal):
  0 Exit  1 Cancel/Collect  2 Transfer/Exchange  3 Hold 1  4 Hold 2  5 Bet Up/Hold 3
  6 (unused)  7 Start/Gamble   (each key holds its button for a quarter of a second)
  c insert 1.00   n insert 10.00   x collect   t send term   p events or raw protocol
  q (or Ctrl-C) quit

Live view (when standard input and output are a terminal): the title, the money and the
  open play at the top, the eight buttons with their lamps (off, lit, "invites" a press,
  "acted" on it; 8-15 on one row), the log of money events and link changes (p shows the
  raw messages instead), the keys at the bottom. It fits 80 x 24 and takes more rows for the
  log and longer lines when there are; it uses the alternate screen and gives the terminal
  back as it was on every way out. When standard output is not a terminal nothing is drawn
  and the port goes to standard error; the keys still work while standard input is one.

Autoplay (--autoplay): the player sees what a player at the cabinet sees, the button lamps
  and the money. It takes 0.4 to 0.8 s to think after each press and whenever the lamps
  change, and its first coin comes once the game has shown attract for the walk-up time.
  - Between plays it tops up while spendable money is below 2.00 (a 50p, 1.00 or 2.00 coin,
    now and then a 5.00 or 10.00 note).
  - With Start lit it now and then transfers the bank into credit (when Transfer is lit),
    seldom changes the stake (Bet Up), holds a reel in about one play in five and sometimes a
    second, then presses Start.
  - With Collect lit and Gamble inviting it collects three turns in four and gambles the
    fourth, and takes the exchange for a feature half the time it is offered.
  - While a play runs with Start dark it presses the three nudge buttons (3, 4 and 5) together
    every 0.3 to 0.6 s, since the lamps do not tell a nudge from a spin: the game first shows
    only the nudges that reach its best win, and a press on a button it does not show does
    nothing. When Cancel invites taking the win on the line it takes it one play in three.

Script commands (one per line; each answered with one line of JSON):
  coin PENCE      insert money
  press LINE      close input line 0-15      release LINE   open it again
  tap LINE        press, and release a quarter of a second later
  lamps           {"lamps": [16 states]}
  wallet          {"credit": N, "bank": N, "spendable": N, "collectable": N,
                   "transferable": N, "paying": N}
  collect         pay out the collectable money (the bank)
  refund          the operator's refund: pay out credit and bank alike
  term            ask the game to end
  quit            end the simulator
  Others answer {"ok": true} or {"error": "..."}. The end of input also ends the run.

Ledger (--ledger FILE): one JSON line per event, with the wallet after it, flushed to disk
  at once:
    {"event": E, "amount": N, ["pId": N,] ["reason": TEXT,] "credit": N, "bank": N}
  E is "coin", "free", "stake" (pId: the play opened), "win" (pId: the play ended; every
  end is written, a win of 0 included, so a stake with no win line is an abandoned play),
  "transfer", "collect", "refund", "stakeRefused" or "winRefused" (nothing moved; reason says why).
  credit + bank always equals the coins, free credit and wins, less stakes, collects and refunds.
)";

// One or two "STAKE:PRIZE" pairs joined by "|", each stake one the game plays.
bool isStakesAndPrizes(std::string_view text)
{
    int pairs = 0;
    while (!text.empty() && pairs < 2) {
        const std::size_t bar = text.find('|');
        const std::string_view pair = text.substr(0, bar);
        const std::size_t colon = pair.find(':');
        std::int32_t stake = 0;
        std::int32_t prize = 0;
        std::size_t used = 0;
        if (colon == std::string_view::npos || !parseInt32(pair.substr(0, colon), stake, &used) || used != colon ||
            !parseInt32(pair.substr(colon + 1), prize, &used) || used != pair.size() - colon - 1)
            return false;
        if ((stake != 50 && stake != 100 && stake != 200) || prize <= 0)
            return false;
        ++pairs;
        if (bar == std::string_view::npos)
            return true;
        text.remove_prefix(bar + 1);
    }
    return false;
}

bool readInt(std::string_view text, std::int32_t& value)
{
    std::size_t used = 0;
    return parseInt32(text, value, &used) && used == text.size();
}

// Takes "--name VALUE" or "--name=VALUE"; advances i past a separate value.
bool takeValue(int argc, char** argv, int& i, std::string_view name, std::string& value)
{
    const std::string_view arg = argv[i];
    if (arg == name) {
        if (i + 1 >= argc)
            return false;
        value = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "torbelle-cabinet: %s (see --help)\n", message.c_str());
    return 2;
}

// Text values go into the initialisation reply, so they must not break its framing.
bool isFieldSafe(const std::string& text)
{
    return text.find_first_of(std::string_view("&\x02\x03", 3)) == std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    CabinetOptions options;
    CabinetConfig& config = options.config;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string value;
        std::int32_t number = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--script") {
            options.input = CabinetInput::Script;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (takeValue(argc, argv, i, "--seed", value)) {
            if (!readInt(value, number) || number < 1)
                return usageError("--seed needs a whole number of 1 or more");
            options.autoplaySeed = static_cast<std::uint32_t>(number);
        } else if (takeValue(argc, argv, i, "--walk-up", value)) {
            if (!readInt(value, number) || number < 0 || number > 3600)
                return usageError("--walk-up needs whole seconds from 0 to 3600");
            options.walkUpMs = static_cast<std::uint32_t>(number) * 1000;
        } else if (takeValue(argc, argv, i, "--port", value)) {
            if (!readInt(value, number) || number < 0 || number > 65535)
                return usageError("--port needs a port number from 0 to 65535 (0 picks a free one)");
            config.port = number;
        } else if (takeValue(argc, argv, i, "--rtp", value)) {
            if (!readInt(value, config.rtp) || config.rtp < 0 || config.rtp > 100)
                return usageError("--rtp needs a whole percentage from 0 to 100");
        } else if (takeValue(argc, argv, i, "--gsounds", value)) {
            if (!readInt(value, number) || number < 0 || number > 100)
                return usageError("--gsounds needs 0 to 100");
            config.gameVolume = number;
        } else if (takeValue(argc, argv, i, "--cursor", value)) {
            if (!readInt(value, config.cursor) || (config.cursor != 0 && config.cursor != 1))
                return usageError("--cursor needs 1 (show the mouse cursor) or 0 (hide it)");
        } else if (takeValue(argc, argv, i, "--mid", value)) {
            if (!readInt(value, config.firstRequestId) || config.firstRequestId < 1)
                return usageError("--mid needs a positive number");
        } else if (takeValue(argc, argv, i, "--sap", value)) {
            if (!isStakesAndPrizes(value))
                return usageError("--sap needs STAKE:PRIZE or STAKE:PRIZE|STAKE:PRIZE, stakes 50, 100 or 200 and "
                                  "prizes above 0, for example 50:7000|100:7000");
            config.sap = value;
        } else if (takeValue(argc, argv, i, "--mode", value)) {
            config.mode = value;
        } else if (takeValue(argc, argv, i, "--vars", value)) {
            config.varsRoot = value;
        } else if (takeValue(argc, argv, i, "--ledger", value)) {
            options.ledgerPath = value;
        } else {
            return usageError("unknown argument " + std::string(arg));
        }
    }
    if (!isFieldSafe(config.mode) || !isFieldSafe(config.varsRoot))
        return usageError("--mode and --vars may not contain '&' or control bytes STX/ETX");

    CCabinetApp app(options);
    std::string error;
    if (!app.open(error)) {
        std::fprintf(stderr, "torbelle-cabinet: %s\n", error.c_str());
        return 1;
    }
    return app.run();
}
