// Parsing the simulator's options.
#include "SimArguments.h"

#include "tools/common/ToolCommandLine.h"

// Returns a string literal made of joined pieces, which lives as long as the program and must not
// be freed. The defaults and limits in it are typed by hand: a change to SimArguments or to a
// range in parseSimArguments has to be repeated here.
const char* simHelpText()
{
    return
        "Usage: torbelle-sim [options]\n"
        "\n"
        "Plays the game's rules headless, play after play, and reports what the machine paid.\n"
        "Each play: the offers for the play, the start of the spin (trail reset unless held, the\n"
        "stake charged and counted), the outcome decision, the reels settled at once on their\n"
        "targets, the trail numbers counted, any nudges taken along the best reachable win (or\n"
        "for the most trail when no win is in reach), then a line win collected at once, or a\n"
        "full trail or a line of one cash symbol on each reel paid as a feature for the planned\n"
        "prize of the trail offer, then the payout cycle step.\n"
        "\n"
        "Not modelled: gambles, exchanges, the trail bonus, the jackpot repeat chance, and holds\n"
        "(this player never holds a reel). A feature pays its planned prize in one part.\n"
        "\n"
        "Options:\n"
        "  --plays N         plays per run, in total over all machines (default 1000000)\n"
        "  --rtp X           the shell's return percentage, 0 to 100 (default 78)\n"
        "  --stake S         the play stake: 50, 100 or 200 pence (default 50)\n"
        "  --base-stake S    the shell's first stake, which budgets the payout cycles\n"
        "                    (default 50, as the built-in responder sends); a play at\n"
        "                    another stake counts as stake / S plays of its cycle\n"
        "  --seed S          seed of the first machine's generator (default 1)\n"
        "  --threads T       independent machines, 1 to 64, each with its own seed (S, S+1, ...)\n"
        "                    and journal; the results are added up (default 1). Seeds are\n"
        "                    brought into the generator's range 1 to 2147483646 (0 becomes\n"
        "                    2147483646), so no two machines of a run play alike\n"
        "  --json            print one JSON object instead of the text report\n"
        "  --trace FILE      write one JSON line per play to FILE (with --threads, each line\n"
        "                    also names its machine)\n"
        "  --vars DIR        variables folder for the journal, game settings and saved\n"
        "                    variables written at the end; DIR is made when missing, but\n"
        "                    its parent folder must exist. A folder that already holds any\n"
        "                    of the files is refused. Without --vars they go to a fresh\n"
        "                    temporary folder, removed when the run ends\n"
        "  --replace         let --vars replace the files a folder already holds\n"
        "  --no-progress     no progress bar, even on a terminal\n"
        "  --help            this text\n"
        "  --version         show the program's name and version\n"
        "\n"
        "Each trace line is one JSON object: {\"play\": N, \"stake\": N, \"stops\": [A, B, C],\n"
        "\"offer\": NAME or null, \"winIndex\": N or null, \"value\": N, \"kind\": \"reel\" | \"feature\"\n"
        "| null, \"trail\": N}: the stops after nudges, the offer armed for the play (Hold-OnWin,\n"
        "Hold-3OnAPair, ReelWin-DropIn, ReelWin-Straight, ReelWin-Nudgable, Hold-AfterNudge,\n"
        "TrailWin-DropIn, TrailWin-Hold, TrailWin-Nudge, TrailFour or FreeNudges, the first set in\n"
        "that order), the win plan row the line shows, the pence paid and how, and the trail.\n"
        "\n"
        "Money is in pence. The exit status is 1 when the journal disagrees with the money paid\n"
        "(CashIn = plays x stake, CashOut = reel wins + features), 2 for a bad option, 130 when\n"
        "Ctrl-C or SIGTERM stopped the run (nothing is saved or reported then). The\n"
        "journal's meters are 32 bits and wrap as a cabinet's do: they are compared modulo 2^32,\n"
        "and the report names each meter that wrapped (\"metersWrapped\" in the JSON).\n";
}

// The registrations below tie each option to a field of args, and parse then writes through those
// references. An option that is not given leaves its field at the default from the struct, such as
// 50 for both stakes.
std::optional<SimArguments> parseSimArguments(int argc, char** argv, int& exitStatus)
{
    SimArguments args;
    // A flag can only report that it was given, while the field says whether to show progress and
    // starts as true. The local takes the flag and is turned round after parsing.
    bool noProgress = false;
    ToolCommandLine line("torbelle-sim", simHelpText());
    // The text in the middle describes the accepted value and must match the limits beside it. The
    // upper limit of one million million does not fit in 32 bits, hence the LL suffix and the
    // 64-bit field.
    line.value("--plays", "a whole number of plays from 1 up", wholeNumberInto(args.plays, 1, 1000000000000LL));
    // The percentage is read as a double, held to 0 to 100, and then narrowed to the float the
    // field uses. The lambda returns false for text it cannot accept and leaves args.rtp as it
    // was.
    line.value("--rtp", "a percentage from 0 to 100", [&args](const std::string& text) {
        const std::optional<double> percent = parseRealNumber(text, 0.0, 100.0);
        if (percent)
            args.rtp = static_cast<float>(*percent);
        // Success is reported by presence, not by the number, so that "--rtp 0" is accepted as a
        // real percentage.
        return percent.has_value();
    });
    // Both stakes go through the same helper, so they accept the same set of values; neither is
    // derived from the other, and giving --stake alone leaves the base stake at 50.
    line.value("--stake", "50, 100 or 200 (pence)", playStakeInto(args.stake));
    line.value("--base-stake", "50, 100 or 200 (pence)", playStakeInto(args.baseStake));
    // The range is that of the unsigned 32-bit field, so 4294967295 still fits without wrapping.
    // Bringing the seed into the generator's own range is not done here.
    line.value("--seed", "a whole number from 0 to 4294967295", wholeNumberInto(args.seed, 0, 0xFFFFFFFFLL));
    line.value("--threads", "a number of machines from 1 to 64", wholeNumberInto(args.threads, 1, 64));
    // The two paths are taken as plain text; whether they can be opened or created is not looked
    // at while parsing.
    line.value("--trace", "a path", textInto(args.traceFile));
    line.value("--vars", "a path", textInto(args.varsFolder));
    line.flag("--json", args.json);
    line.flag("--replace", args.replace);
    line.flag("--no-progress", noProgress);
    // exitStatus is written only on this path, so the caller may read it only when nothing was
    // returned. It can be 0, as after --help.
    if (const std::optional<int> status = line.parse(argc, argv)) {
        exitStatus = *status;
        return std::nullopt;
    }
    args.progress = !noProgress;
    return args;
}
