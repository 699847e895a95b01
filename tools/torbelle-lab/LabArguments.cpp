// Parsing the lab's command line with the tools' shared conventions.
#include "LabArguments.h"

#include "tools/common/ToolCommandLine.h"

#include <cstdio>

namespace {

// Turns argv into a LabArguments, or into an exit status when there is nothing to run.
// parseLabArguments sets defaults, registers for each option a target or a converter that writes
// into the result, and lets ToolCommandLine parse; the converters built here return false to
// refuse their text. readWords judges the bare words only afterwards, because merge has to know
// which options were given. A new run option belongs both in the registrations and in kRunOptions,
// or merge would accept it silently.
const char* kHelpText =
    "Usage: torbelle-lab [options]\n"
    "       torbelle-lab merge [--json] [--plot DIR] FILE...\n"
    "\n"
    "Plays the real game headless: the play machine with every state, the gamble ladder, the\n"
    "exchange, the features with their repeats and the settlement, on a manual clock that jumps\n"
    "the frames in which nothing can happen, against an in-process shell that keeps strict books.\n"
    "The run is cut into sessions, each a fresh machine seeded as torbelle-sim seeds its machines,\n"
    "so the report is the same for any --jobs, and --shard K/N parts merge into the whole run's.\n"
    "\n"
    "Options:\n"
    "  --plays N           real plays to play (default 10000)\n"
    "  --stake S           the stake: 50, 100 or 200 pence (default 50)\n"
    "  --rtp X             the shell's return percentage, 0 to 100 (default 78)\n"
    "  --sap TEXT          the shell's stakes and prizes (default \"50:7000|100:7000\")\n"
    "  --seed S            the run's seed, 1 to 2147483646 (default 1)\n"
    "  --strategy TEXT     how the player plays (default collect): collect | rung:N (gamble\n"
    "                      while below rung N, 1 to 7; 7 goes for the jackpot) | chance:P\n"
    "                      (gamble each turn with probability P, 0 to 1), then any of\n"
    "                      ,exchange ,no-holds ,no-nudges ,think:MIN-MAX (seconds before each\n"
    "                      press, seeded; default 0.4-1.2)\n"
    "  --session-plays N   plays of each fresh machine (default 100000)\n"
    "  --jobs J            processes to play in, 1 to 1024 (default 1)\n"
    "  --shard K/N         play the K-th of N parts of the sessions and write its report as\n"
    "                      JSON, for merge\n"
    "  --json              the report as JSON\n"
    "  --trace FILE        one JSON line per play into FILE\n"
    "  --plot DIR          write return.png and wins.png into DIR\n"
    "  --vars DIR          write each session's stored files under DIR/session-K\n"
    "  --package FILE      the media package whose clips set the features' waits (default the\n"
    "                      build's game/data2.vmz beside bin/, else data2.vmz here)\n"
    "  --help              this text\n"
    "  --version           show the program's name and version\n"
    "\n"
    "merge adds up the reports written with --shard into exactly the report of the whole run;\n"
    "it takes only --json and --plot.\n"
    "\n"
    "Money is in pence. Exit status: 0 done, 1 failed (a package, file or job that did not\n"
    "work), 2 a bad command line, 3 when a session broke the shell's books or stopped short.\n";

// The options a run takes and merge does not.
const char* const kRunOptions[] = { "--plays", "--stake", "--rtp", "--sap", "--seed", "--strategy", "--session-plays",
                                    "--jobs", "--shard", "--trace", "--vars", "--package" };

// The returned function keeps a reference, so the Strategy must outlive the parsing. Text that
// parseStrategy refuses leaves the earlier value in place.
std::function<bool(const std::string&)> strategyInto(Strategy& into)
{
    return [&into](const std::string& text) {
        const std::optional<Strategy> strategy = parseStrategy(text);
        if (strategy)
            into = *strategy;
        return strategy.has_value();
    };
}

std::function<bool(const std::string&)> shardInto(LabArguments& into)
{
    return [&into](const std::string& text) {
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos)
            return false;
        // N is read first because it is the upper bound for K: "3/8" is accepted, "9/8" is not. K
        // starts at 1, which leaves shardPart 0 free to mean the whole run.
        const std::optional<long long> count = parseWholeNumber(text.substr(slash + 1), 1, 1000000000);
        const std::optional<long long> part = count ? parseWholeNumber(text.substr(0, slash), 1, *count) : std::nullopt;
        if (!part)
            return false;
        // Both fields are stored only after both numbers have passed, so a refused text never
        // leaves half a shard behind. The limit of 1000000000 fits an int, so the casts lose
        // nothing.
        into.shardPart = static_cast<int>(*part);
        into.shardCount = static_cast<int>(*count);
        return true;
    };
}

// "merge FILE..." or nothing; a run's options are refused with merge.
std::optional<int> readWords(ToolCommandLine& line, const std::vector<std::string>& words, LabArguments& args)
{
    // An empty result means carry on, here with an ordinary run; a number is the status to exit
    // with.
    if (words.empty())
        return std::nullopt;
    if (words[0] != "merge")
        return line.usageError("unexpected argument " + words[0]);
    // words still includes "merge" itself, so two words are the least that name a report.
    if (words.size() < 2)
        return line.usageError("merge needs the reports' FILEs");
    // This asks whether an option was given, not whether its value differs from the default:
    // "--plays 10000" is refused with merge although 10000 is the default.
    for (const char* option : kRunOptions)
        if (line.app().count(option) > 0)
            return line.usageError(std::string("merge does not take ") + option);
    args.merge = true;
    args.mergeFiles.assign(words.begin() + 1, words.end());
    return std::nullopt;
}

} // namespace

// exitStatus is written only when nothing is returned; on success it keeps whatever the caller had
// in it.
std::optional<LabArguments> parseLabArguments(int argc, char** argv, int& exitStatus)
{
    LabArguments args;
    // The defaults must be in place before parsing, which overwrites them only for options that
    // are given. The help text repeats both numbers, so they have to change together.
    args.setup.plays = 10000;
    args.setup.sessionPlays = 100000;
    std::vector<std::string> words;
    ToolCommandLine line("torbelle-lab", kHelpText);
    // The shift is done on a 64-bit one, since 1 << 50 would overflow a 32-bit int. The limit is
    // about 1.1e15 plays.
    line.value("--plays", "a whole number of plays from 1 up", wholeNumberInto(args.setup.plays, 1, std::int64_t{ 1 } << 50));
    line.value("--stake", "50, 100 or 200 (pence)", playStakeInto(args.setup.stake));
    line.value("--rtp", "a whole percentage from 0 to 100", wholeNumberInto(args.setup.returnPercentage, 0, 100));
    line.value("--sap", "the shell's stakes and prizes, such as 50:7000|100:7000", textInto(args.setup.stakesAndPrizes));
    line.value("--seed", "a whole number from 1 to 2147483646", wholeNumberInto(args.setup.seed, 1, 2147483646));
    line.value("--strategy", "collect, rung:N or chance:P, then any of ,exchange ,no-holds ,no-nudges ,think:MIN-MAX",
               strategyInto(args.strategy));
    line.value("--session-plays", "a whole number of plays from 1 up",
               wholeNumberInto(args.setup.sessionPlays, 1, std::int64_t{ 1 } << 40));
    line.value("--jobs", "a number of processes from 1 to 1024", wholeNumberInto(args.jobs, 1, 1024));
    // This converter gets the whole of args because one text fills two fields, shardPart and
    // shardCount.
    line.value("--shard", "K/N with 1 <= K <= N", shardInto(args));
    line.value("--trace", "a path", textInto(args.traceFile));
    line.value("--plot", "a path", textInto(args.plotFolder));
    line.value("--vars", "a path", textInto(args.varsFolder));
    line.value("--package", "a path", textInto(args.package));
    line.flag("--json", args.json);
    line.words(words);
    // The targets registered above are locals of this function, so parsing has to happen here,
    // while they are alive.
    if (const std::optional<int> status = line.parse(argc, argv)) {
        exitStatus = *status;
        return std::nullopt;
    }
    // This has to follow parse: before it, words is still empty and no option has been counted.
    if (const std::optional<int> status = readWords(line, words, args)) {
        exitStatus = *status;
        return std::nullopt;
    }
    return args;
}
