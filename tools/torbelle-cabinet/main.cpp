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
  --rtp N         return percentage given to the game (default 85)
  --sap TEXT      stakes and prizes, "STAKE:PRIZE|STAKE:PRIZE" (default "50:7000|100:7000")
  --mode TEXT     shell mode: live, demo, ... (default live)
  --vars DIR      variables root given to the game (default none: the game's own folder)
  --gsounds N     game sound volume 0 to 100 (default 100)
  --cursor N      1 shows the mouse cursor, 0 hides it (default 0)
  --mid N         the request id the game numbers from after the handshake (default 1000)
  --script        read line commands on standard input instead of keys
  --autoplay      keep credit topped up and press Start whenever its lamp is lit
  --ledger FILE   append one JSON line per money event to FILE
  --help          show this text

Wallet rules (all money in pence):
  credit is money inserted, bank is winnings; spendable = credit + bank.
  A stake is taken from credit first, then from bank; a stake the wallet cannot cover is
  refused (play id -1) and no money moves. The win reported at the end of a play is paid
  into bank. Transfer moves the whole bank into credit, so transferable = bank. Collect
  pays out the whole wallet, so collectable = credit + bank. Payouts are instant: paying = 0.
  In demo mode a free-play request grants 3000 credit when credit is 0.
  Every reply and every change of the wallet sends the money fields to the game.

Keys (in a terminal):
  0 Exit  1 Cancel/Collect  2 Transfer/Exchange  3 Hold 1  4 Hold 2  5 Bet Up/Hold 3
  6 (unused)  7 Start/Gamble   (each key holds its button for a quarter of a second)
  c insert 1.00   n insert 10.00   x collect   t send term   q quit

Script commands (one per line; each answered with one line of JSON):
  coin PENCE      insert money
  press LINE      close input line 0-15      release LINE   open it again
  tap LINE        press, and release a quarter of a second later
  lamps           {"lamps": [16 states]}
  wallet          {"credit": N, "bank": N, "spendable": N, "collectable": N,
                   "transferable": N, "paying": N}
  collect         pay out the wallet
  term            ask the game to end
  quit            end the simulator
  Others answer {"ok": true} or {"error": "..."}. The end of input also ends the run.

Ledger lines: {"event": "coin"|"stake"|"win"|"transfer"|"collect"|"free", "amount": N,
  ["pId": N,] "credit": N, "bank": N} with the wallet after the event.
)";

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
        } else if (takeValue(argc, argv, i, "--port", value)) {
            if (!readInt(value, number) || number < 0 || number > 65535)
                return usageError("--port needs 0 to 65535");
            config.port = number;
        } else if (takeValue(argc, argv, i, "--rtp", value)) {
            if (!readInt(value, config.rtp))
                return usageError("--rtp needs a whole number");
        } else if (takeValue(argc, argv, i, "--gsounds", value)) {
            if (!readInt(value, number) || number < 0 || number > 100)
                return usageError("--gsounds needs 0 to 100");
            config.gameVolume = number;
        } else if (takeValue(argc, argv, i, "--cursor", value)) {
            if (!readInt(value, config.cursor))
                return usageError("--cursor needs a number");
        } else if (takeValue(argc, argv, i, "--mid", value)) {
            if (!readInt(value, config.firstRequestId) || config.firstRequestId < 1)
                return usageError("--mid needs a positive number");
        } else if (takeValue(argc, argv, i, "--sap", value)) {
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
    if (!isFieldSafe(config.sap) || !isFieldSafe(config.mode) || !isFieldSafe(config.varsRoot))
        return usageError("--sap, --mode and --vars may not contain '&' or control bytes STX/ETX");

    CCabinetApp app(options);
    std::string error;
    if (!app.open(error)) {
        std::fprintf(stderr, "torbelle-cabinet: %s\n", error.c_str());
        return 1;
    }
    return app.run();
}
