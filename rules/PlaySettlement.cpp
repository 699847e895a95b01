// The settlement rule.
#include "rules/PlaySettlement.h"

#include "rules/CPayoutCycles.h"
#include "rules/WinPlan.h"

namespace {

// A rung above Red7s is the jackpot; rungs 0 to 6 are the rows Cherries to Red7s.
OwedWin ladderWin(const StoredPlay& play)
{
    // A taken exchange comes before the turns and the line, and is owed as a feature award.
    if (play.exchangeTaken)
        return OwedWin{ play.exchangePrize, kAwardFeature, play.exchangeKind };
    // Without turns the line result stands; returning here also keeps the index turnCount - 1 from
    // going negative.
    if (play.turnCount == 0) {
        const WinInfo& line = play.rules.lineResult;
        return line.value > 0 ? OwedWin{ line.value, kAwardReel, line.winIndex } : OwedWin{};
    }
    const GambleTurn& last = play.turns[static_cast<std::size_t>(play.turnCount - 1)];
    // The last turn alone decides: turns of 200 then 400 owe 400, and a lost last turn owes
    // nothing, whatever the line had won.
    if (last.rung < 0 || last.value <= 0)
        return OwedWin{};
    return OwedWin{ last.value, kAwardReel, last.rung > kRowRed7s ? kRowJackpot : last.rung };
}

// Adds up the parts. A negative partWins entry counts as that part's prize, while 0 stays 0: wins
// of 200 and -1 with prizes of 300 and 500 owe 700.
OwedWin featureWin(const StoredPlay& play)
{
    std::int32_t amount = 0;
    for (int part = 0; part < play.partCount; ++part) {
        const std::int32_t won = play.partWins[static_cast<std::size_t>(part)];
        amount += won >= 0 ? won : play.partPrizes[static_cast<std::size_t>(part)];
    }
    return amount > 0 ? OwedWin{ amount, kAwardFeature, play.featureKind } : OwedWin{};
}

} // namespace

// The step reached picks which record is owed from.
OwedWin owedToPlayer(const StoredPlay& play)
{
    switch (play.step) {
    case PlayStep::Staked:    // decided only for the jackpot's repeat
    case PlayStep::Spin:
    case PlayStep::Nudge:
        return play.decided.amount > 0 ? play.decided : OwedWin{};
    case PlayStep::Win:
        return ladderWin(play);
    case PlayStep::Feature:
        return featureWin(play);
    case PlayStep::None:
    case PlayStep::StakeOut:
    case PlayStep::Ended:
    case PlayStep::Count:
        break;
    }
    return OwedWin{};
}
