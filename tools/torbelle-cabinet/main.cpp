// torbelle-cabinet: a cabinet simulator, the shell's side of the game's link, for development,
// tests and demonstrations.
#include "CCabinetApp.h"

#include "shell/ShellFraming.h"
#include "tools/common/ToolCommandLine.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Turns the command line into CabinetOptions and runs the simulator on them. The options are
// registered with targets or handlers that write straight into options, so a value left out keeps
// its default; parse() then applies them and may hand back a status that ends the run. Mode and
// variables root get a further check, since a separator inside one would split the fields of the
// initialisation reply. Only then is the app built, opened and run, and its result becomes the
// exit status. The help text is a raw string, so its quotes and line breaks stand as typed.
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
  --refuse-every N  refuse every Nth stake although the money covers it (play id -1), as a
                  cabinet whose wallet moved since its last report does (default 0: none)
  --help          show this text
  --version       show the program's name and version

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
  drop            close the game's connection and stop listening, as a shell that goes
                  away does: the game cannot connect again until "listen"
  drop before-stake   drop as the game's next stake arrives, before the wallet sees it
  drop after-stake    drop once the wallet has taken the game's next stake, before the
                  reply goes (the play stays open, as any play cut off does)
  drop before-end     drop as the game's next end of a play arrives, before the wallet
                  sees it (the play stays open)
  listen          listen again on the same port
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
    // Counts the accepted pairs. True is returned only from inside the loop, at a pair with no bar
    // after it, so an empty text, a trailing bar ("50:7000|") and a third pair all come out as
    // false.
    int pairs = 0;
    while (!text.empty() && pairs < 2) {
        const std::size_t bar = text.find('|');
        // Without a bar, find gives npos and substr takes all the rest, so the last pair needs no
        // case of its own.
        const std::string_view pair = text.substr(0, bar);
        const std::size_t colon = pair.find(':');
        std::int32_t stake = 0;
        std::int32_t prize = 0;
        std::size_t used = 0;
        // Each number must fill its whole side of the colon: in "50:7000" the colon is at 2, so
        // used must be 2 for the stake and 7 - 2 - 1 = 4 for the prize. Text left over, as in
        // "50x:7000", is refused. The colon is tested first because the later positions are
        // counted from it.
        if (colon == std::string_view::npos || !parseInt32(pair.substr(0, colon), stake, &used) || used != colon ||
            !parseInt32(pair.substr(colon + 1), prize, &used) || used != pair.size() - colon - 1)
            return false;
        if ((stake != 50 && stake != 100 && stake != 200) || prize <= 0)
            return false;
        ++pairs;
        if (bar == std::string_view::npos)
            return true;
        // Steps over the pair and its bar: from "50:7000|100:7000" eight characters go, and
        // "100:7000" is left for the second round.
        text.remove_prefix(bar + 1);
    }
    return false;
}

// Text values go into the initialisation reply, so they must not break its framing.
bool isFieldSafe(const std::string& text)
{
    // The length 3 covers the whole set: '&', STX and ETX. '&' separates the fields of a message,
    // and STX and ETX mark its ends. An empty text passes, which the default variables root relies
    // on.
    return text.find_first_of(std::string_view("&\x02\x03", 3)) == std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    CabinetOptions options;
    // A reference, not a copy: what is written through config lands in options, which the app is
    // given. The handlers below also work through references, so options and script must stay
    // alive until parse() has returned.
    CabinetConfig& config = options.config;
    ToolCommandLine line("torbelle-cabinet", kHelp);
    bool script = false;
    line.flag("--script", script);
    line.flag("--autoplay", options.autoplay);
    line.value("--seed", "a whole number of 1 or more", wholeNumberInto(options.autoplaySeed, 1, INT32_MAX));
    line.value("--walk-up", "whole seconds from 0 to 3600", [&options](const std::string& text) {
        // The range keeps the product below within 32 bits: 3600 s gives 3,600,000 ms. Text that
        // does not parse leaves walkUpMs as it was and makes the handler return false.
        const std::optional<long long> seconds = parseWholeNumber(text, 0, 3600);
        if (seconds)
            options.walkUpMs = static_cast<std::uint32_t>(*seconds) * 1000;
        return seconds.has_value();
    });
    line.value("--port", "a port number from 0 to 65535 (0 picks a free one)", wholeNumberInto(config.port, 0, 65535));
    line.value("--rtp", "a whole percentage from 0 to 100", wholeNumberInto(config.rtp, 0, 100));
    line.value("--gsounds", "0 to 100", wholeNumberInto(config.gameVolume, 0, 100));
    line.value("--cursor", "1 (show the mouse cursor) or 0 (hide it)", wholeNumberInto(config.cursor, 0, 1));
    line.value("--mid", "a positive number", wholeNumberInto(config.firstRequestId, 1, INT32_MAX));
    line.value("--sap", "STAKE:PRIZE or STAKE:PRIZE|STAKE:PRIZE, stakes 50, 100 or 200 and prizes above 0, for example "
               "50:7000|100:7000", [&config](const std::string& text) {
        // The text is only checked here, not taken apart: config.sap keeps it as typed.
        if (!isStakesAndPrizes(text))
            return false;
        config.sap = text;
        return true;
    });
    // Mode, variables root and ledger path are registered without a description of accepted values
    // or a check; the first two are tested once parsing is done.
    line.value("--mode", config.mode);
    line.value("--vars", config.varsRoot);
    line.value("--ledger", options.ledgerPath);
    // 0 has to be allowed, as it is how the default, no refusals, is written.
    line.value("--refuse-every", "a whole number of 0 or more", wholeNumberInto(config.refuseEvery, 0, INT32_MAX));
    // A status ends the run here and becomes the exit status; an empty optional means go on. The
    // test is on the optional and not on the number in it, so a status of 0 ends the run too.
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    // Waits until after parse(), which is what fills in script; without the flag options.input
    // keeps its own default.
    if (script)
        options.input = CabinetInput::Script;
    // Has to come after parse(), when both texts are final, and before the app is built from them.
    // The --sap text needs no such test: isStakesAndPrizes lets through only numbers, colons and a
    // bar.
    if (!isFieldSafe(config.mode) || !isFieldSafe(config.varsRoot))
        return line.usageError("--mode and --vars may not contain '&' or control bytes STX/ETX");

    // Declared after options, so it is destroyed before them and may refer to them throughout its
    // life.
    CCabinetApp app(options);
    std::string error;
    if (!app.open(error)) {
        // Goes to standard error, as standard output carries the JSON lines in script mode.
        std::fprintf(stderr, "torbelle-cabinet: %s\n", error.c_str());
        return 1;
    }
    return app.run();
}
