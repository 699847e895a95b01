// The recall as text and as JSON.
#include "tools/torbelle-meters/RecallOutput.h"

#include "engine/DurableFile.h"
#include "rules/StoredPlay.h"
#include "tools/common/ToolJson.h"


#include <array>
#include <ctime>

namespace {

// The position in this array is the stored kind number: 0 gives "Dode Vudu" and 2 gives "Torbelle
// bonus". Reordering the names would relabel plays already on disk.
constexpr std::array<const char*, 3> kFeatureNames{ "Dode Vudu", "Rovi Diraz", "Torbelle bonus" };

// The range is tested before the index is used, so a kind of -1 or 3 gives "?" instead of reading
// outside the array.
const char* featureName(int kind)
{
    return kind >= 0 && kind < static_cast<int>(kFeatureNames.size()) ? kFeatureNames[static_cast<std::size_t>(kind)] : "?";
}

// Only 1 and 2 have names of their own; any other kind reads as "no win".
const char* outcomeKind(const OwedWin& decided)
{
    return decided.kind == 1 ? "reel win" : decided.kind == 2 ? "feature" : "no win";
}

std::string timeText(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The "?" stays in place when the time is zero or negative, or when localtime_r cannot convert
    // it. A normal result takes 19 characters and the closing zero, which fits in 32.
    char text[32] = "?";
    if (seconds > 0 && ::localtime_r(&time, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string pounds(std::int32_t pence)
{
    char text[32];
    // The sign is written apart from the digits because the whole pounds of a small debt are 0 and
    // would lose it: -50 gives "-£0.50", and 1234 gives "£12.34".
    std::snprintf(text, sizeof text, "%s\xC2\xA3%d.%02d", pence < 0 ? "-" : "", std::abs(pence) / 100, std::abs(pence) % 100);
    return text;
}

Json playJson(const StoredPlay& p)
{
    Json holds = Json::array();
    // Bit r stands for reel r, counted from 0 in the JSON: a mask of 5 has bits 0 and 2 set and
    // gives [0, 2]. The text view adds 1 and prints 1 3.
    for (int r = 0; r < kReelCount; ++r)
        if (p.heldMask & (1 << r))
            holds.push_back(r);
    Json nudges = Json::array();
    // The second bound keeps the index inside the stored array. When nudgeCount is larger than
    // kStoredNudges, this list holds only the stored reels, while the text view prints the full
    // count.
    for (int i = 0; i < p.nudgeCount && i < kStoredNudges; ++i)
        nudges.push_back(p.nudgeReels[static_cast<std::size_t>(i)]);
    Json gamble = Json::array();
    for (int i = 0; i < p.turnCount; ++i)
        gamble.push_back({ { "rung", p.turns[static_cast<std::size_t>(i)].rung }, { "value", p.turns[static_cast<std::size_t>(i)].value } });
    // Amounts stay in pence and the time in seconds. "exchange" and "feature" start as null and
    // are filled in below, so a reader finds the same keys in every play.
    Json play = {
        { "step", playStepName(p.step) },
        { "time", p.startedAt },
        { "playId", p.playId },
        { "stake", p.stake },
        { "repeat", p.repeat },
        { "before", { { "credit", p.before.credit }, { "bank", p.before.bank } } },
        { "after", { { "credit", p.after.credit }, { "bank", p.after.bank } } },
        { "stopsBefore", p.stopsBefore },
        { "stops", p.stops },
        { "holds", holds },
        { "nudges", nudges },
        { "outcome", { { "kind", outcomeKind(p.decided) }, { "amount", p.decided.amount }, { "index", p.decided.index } } },
        { "gamble", gamble },
        { "exchange", nullptr },
        { "feature", nullptr },
        { "win", p.win },
    };
    if (p.exchangeTaken || p.exchangePrize > 0)
        play["exchange"] = { { "kind", featureName(p.exchangeKind) }, { "prize", p.exchangePrize } };
    // A negative kind means that the play had no feature, since 0 is already a real one.
    if (p.featureKind >= 0) {
        Json parts = Json::array();
        for (int i = 0; i < p.partCount; ++i) {
            const auto part = static_cast<std::size_t>(i);
            // A negative win marks a part not yet played and becomes null, while 0 is a part that
            // was played and paid nothing. Both branches are wrapped in Json because the
            // conditional operator needs one common type.
            parts.push_back({ { "prize", p.partPrizes[part] },
                              { "win", p.partWins[part] >= 0 ? Json(p.partWins[part]) : Json(nullptr) } });
        }
        play["feature"] = { { "kind", featureName(p.featureKind) }, { "prize", p.featurePrize }, { "parts", parts } };
    }
    return play;
}

// A play not yet complete: its money after the play is not known yet.
Json inProgressJson(const StoredPlay& p)
{
    Json play = playJson(p);
    // This replaces the whole credit and bank object that playJson filled in, not its two members.
    play["after"] = nullptr;
    return play;
}

// The money after a play is known once the play is complete; until then it shows as "?".
void printPlayText(const StoredPlay& p, bool completed, std::FILE* out)
{
    std::fprintf(out, "  %s  play %d  stake %s  step %s%s\n", timeText(p.startedAt).c_str(), p.playId, pounds(p.stake).c_str(),
                 playStepName(p.step), p.repeat ? "  (jackpot repeat)" : "");
    std::fprintf(out, "    credit %s -> %s   bank %s -> %s\n", pounds(p.before.credit).c_str(),
                 completed ? pounds(p.after.credit).c_str() : "?", pounds(p.before.bank).c_str(),
                 completed ? pounds(p.after.bank).c_str() : "?");
    std::fprintf(out, "    stops %d %d %d -> %d %d %d   holds", p.stopsBefore[0], p.stopsBefore[1], p.stopsBefore[2],
                 p.stops[0], p.stops[1], p.stops[2]);
    // Reels are numbered from 1 here for the reader, unlike in the JSON.
    for (int r = 0; r < kReelCount; ++r)
        if (p.heldMask & (1 << r))
            std::fprintf(out, " %d", r + 1);
    std::fprintf(out, "   nudges %d\n", p.nudgeCount);
    // This is the result decided for the play, which can differ from the "win" printed on the last
    // line, as gamble turns, an exchange or a feature come between them.
    std::fprintf(out, "    outcome %s %s", outcomeKind(p.decided), pounds(p.decided.amount).c_str());
    // The label goes in front of the first turn only and later values follow after commas; with no
    // turns nothing is printed.
    for (int i = 0; i < p.turnCount; ++i)
        std::fprintf(out, "%s%s", i == 0 ? "   gamble " : ", ", pounds(p.turns[static_cast<std::size_t>(i)].value).c_str());
    if (p.exchangeTaken || p.exchangePrize > 0)
        std::fprintf(out, "   exchanged for %s %s", featureName(p.exchangeKind), pounds(p.exchangePrize).c_str());
    std::fprintf(out, "\n");
    if (p.featureKind >= 0) {
        std::fprintf(out, "    feature %s %s, parts", featureName(p.featureKind), pounds(p.featurePrize).c_str());
        for (int i = 0; i < p.partCount; ++i) {
            const std::int32_t won = p.partWins[static_cast<std::size_t>(i)];
            std::fprintf(out, " %s", won >= 0 ? pounds(won).c_str() : "(not played)");
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "    win %s\n", pounds(p.win).c_str());
}

} // namespace

int printRecall(const std::string& folder, bool json, std::FILE* out)
{
    const std::string path = folder + "/" + kPlayFileName;
    std::string bytes;
    // Both failures are reported on standard error before anything is written to out, so a program
    // reading the JSON gets no partial document.
    if (!readWholeFile(path, bytes)) {
        std::fprintf(stderr, "torbelle-meters: %s: missing\n", path.c_str());
        return 1;
    }
    const std::optional<PlayFile> file = decodePlayFile(bytes);
    if (!file) {
        std::fprintf(stderr, "torbelle-meters: %s: damaged or not a play file\n", path.c_str());
        return 1;
    }
    if (json) {
        Json recent = Json::array();
        // Plays are listed in the order they are stored, here and in the text view; the "newest
        // first" heading relies on the file keeping that order.
        for (const StoredPlay& play : file->recent)
            recent.push_back(playJson(play));
        const Json all = {
            { "inProgress", file->current.isInProgress() ? inProgressJson(file->current) : Json(nullptr) },
            { "recent", recent },
        };
        std::fputs(jsonDocument(all).c_str(), out);
        return 0;
    }
    std::fprintf(out, "Play in progress:\n");
    if (file->current.isInProgress())
        printPlayText(file->current, false, out);
    else
        std::fprintf(out, "  none\n");
    // The number is what the file holds, so a machine with few plays shows a smaller one, down to
    // 0.
    std::fprintf(out, "Last %zu plays, newest first:\n", file->recent.size());
    for (const StoredPlay& play : file->recent)
        printPlayText(play, true, out);
    return 0;
}
