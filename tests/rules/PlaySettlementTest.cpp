// The settlement rule over every step of a play, and Play.dat's format: a round trip, and the
// damage it refuses.
#include "rules/CPayoutCycles.h"
#include "rules/PlaySettlement.h"

#include <gtest/gtest.h>

namespace {

// Builds plays by hand, one for each step or special case, and checks what owedToPlayer says is
// owed for each, then sends a filled PlayFile through encodePlayFile and decodePlayFile. playAt
// gives every play the same base, id 7 at a stake of 100, with the other fields at their defaults,
// so a case sets only what decides its answer. sampleFile feeds both format tests: one reads
// chosen fields back, the other damages the encoded bytes and expects no file at all.
StoredPlay playAt(PlayStep step)
{
    StoredPlay play;
    play.step = step;
    play.playId = 7;
    play.stake = 100;
    return play;
}

TEST(PlaySettlementTest, OwesWhatThePlayDecidedAtEachStep)
{
    const OwedWin lineWin{ 500, kAwardReel, kRowMixed7s };
    struct Case {
        const char* name;
        StoredPlay play;
        OwedWin owed;
    };
    std::vector<Case> cases;
    cases.push_back({ "no play", playAt(PlayStep::None), {} });
    cases.push_back({ "stake going out", playAt(PlayStep::StakeOut), {} });
    cases.push_back({ "staked, outcome not decided", playAt(PlayStep::Staked), {} });
    {
        // Unlike the plain staked play above, a repeat already carries its decided win at this
        // step, so that win is owed before any spin.
        StoredPlay p = playAt(PlayStep::Staked);
        p.repeat = true;
        p.decided = OwedWin{ 7000, kAwardReel, kRowJackpot };
        cases.push_back({ "repeat won, stake taken", p, p.decided });
    }
    {
        StoredPlay p = playAt(PlayStep::Spin);
        p.decided = lineWin;
        cases.push_back({ "spinning to a decided win", p, lineWin });
    }
    {
        StoredPlay p = playAt(PlayStep::Spin);
        p.decided = OwedWin{ 2400, kAwardFeature, 1 };
        cases.push_back({ "spinning into a feature", p, p.decided });
    }
    cases.push_back({ "spinning to a loss", playAt(PlayStep::Spin), {} });
    {
        StoredPlay p = playAt(PlayStep::Nudge);
        p.decided = lineWin;
        cases.push_back({ "nudging with a win on the line", p, lineWin });
    }
    {
        // decided stays empty here: at the Win step the amount and row must come from
        // rules.lineResult.
        StoredPlay p = playAt(PlayStep::Win);
        p.rules.lineResult.value = 500;
        p.rules.lineResult.winIndex = kRowMixed7s;
        cases.push_back({ "at the first gamble decision", p, lineWin });
    }
    {
        StoredPlay p = playAt(PlayStep::Win);
        p.rules.lineResult.value = 500;   // the line's value follows a won turn only at the next offer
        p.turnCount = 1;
        p.turns[0] = GambleTurn{ kRowMixed7s + 1, 800 };
        cases.push_back({ "just after a won turn", p, OwedWin{ 800, kAwardReel, kRowMixed7s + 1 } });
    }
    {
        StoredPlay p = playAt(PlayStep::Win);
        p.turnCount = 2;
        // The last turn sets the amount, 7000 and not 4000. Its index is one past kRowRed7s, which
        // is not the jackpot's row, so the expected kRowJackpot has to come from jackpotByGamble.
        p.turns[0] = GambleTurn{ kRowRed7s, 4000 };
        p.turns[1] = GambleTurn{ kRowRed7s + 1, 7000 };
        p.jackpotByGamble = true;
        cases.push_back({ "the jackpot reached by gambling", p, OwedWin{ 7000, kAwardReel, kRowJackpot } });
    }
    {
        StoredPlay p = playAt(PlayStep::Win);
        p.turnCount = 1;
        p.turns[0] = GambleTurn{ -1, 0 };
        cases.push_back({ "lost below the ladder", p, {} });
    }
    {
        StoredPlay p = playAt(PlayStep::Win);
        // Kind 0 is a real feature, so the flag and not the kind tells that an exchange was taken.
        p.exchangeTaken = true;
        p.exchangeKind = 0;
        p.exchangePrize = 1200;
        cases.push_back({ "exchanged for a feature", p, OwedWin{ 1200, kAwardFeature, 0 } });
    }
    {
        StoredPlay p = playAt(PlayStep::Feature);
        p.featureKind = 2;
        // Only the first three entries count, and -1 marks a part without a result yet. The sum is
        // 650 + 900 + 1400 = 2950, not the planned 3000.
        p.partCount = 3;
        p.partPrizes = { 700, 900, 1400, 0 };
        p.partWins = { 650, -1, -1, -1 };   // the first part paid less than planned; the rest still owed in full
        cases.push_back({ "a feature in its second part", p, OwedWin{ 650 + 900 + 1400, kAwardFeature, 2 } });
    }
    {
        StoredPlay p = playAt(PlayStep::Ended);
        // Both win and decided still hold the 500, yet nothing may be owed, or the same win would
        // be paid twice.
        p.win = 500;
        p.decided = lineWin;
        cases.push_back({ "the end going out: awarded already", p, {} });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OwedWin owed = owedToPlayer(c.play);
        EXPECT_EQ(owed.amount, c.owed.amount);
        // With nothing owed, the kind and index carry no meaning and are left unchecked.
        if (c.owed.amount > 0) {
            EXPECT_EQ(owed.kind, c.owed.kind);
            EXPECT_EQ(owed.index, c.owed.index);
        }
    }
}

PlayFile sampleFile()
{
    PlayFile file;
    file.current = playAt(PlayStep::Feature);
    file.current.featureKind = 1;
    file.current.partCount = 2;
    file.current.partPrizes = { 800, 1200, 0, 0 };
    file.current.partWins = { 800, -1, -1, -1 };
    file.current.rules.trail.position = 6;
    file.current.rules.offers.trailWinHold = TrailOffer{ true, 1, 2000 };
    // Ids fall as wins rise, so a swapped or shifted entry shows: entry 9 holds play 100 - 9 = 91
    // with a win of 9 * 50 = 450.
    for (int i = 0; i < kRecalledPlays; ++i) {
        StoredPlay done = playAt(PlayStep::Ended);
        done.playId = 100 - i;
        done.win = i * 50;
        file.recent.push_back(done);
    }
    file.fileHashes = { 1, 2, 3 };
    // Text, an empty string and 232 unprintable bytes: each length must survive, including zero.
    file.snapshots = { "journal", "", std::string(232, '\x05') };
    return file;
}

TEST(PlaySettlementTest, PlayFileComesBackAsWritten)
{
    const PlayFile file = sampleFile();
    const std::optional<PlayFile> read = decodePlayFile(encodePlayFile(file));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->current.step, PlayStep::Feature);
    EXPECT_EQ(read->current.partWins[0], 800);
    EXPECT_EQ(read->current.partWins[1], -1);
    EXPECT_EQ(read->current.rules.trail.position, 6);
    EXPECT_TRUE(read->current.rules.offers.trailWinHold.set);
    EXPECT_EQ(read->current.rules.offers.trailWinHold.prize, 2000);
    // Stops the test on a wrong count, since entry 9 is indexed next.
    ASSERT_EQ(read->recent.size(), static_cast<std::size_t>(kRecalledPlays));
    EXPECT_EQ(read->recent[9].playId, 91);
    EXPECT_EQ(read->recent[9].win, 450);
    EXPECT_EQ(read->fileHashes[2], 3u);
    EXPECT_EQ(read->snapshots[0], "journal");
    EXPECT_EQ(read->snapshots[2].size(), 232u);
}

TEST(PlaySettlementTest, DamagedPlayFileIsRefused)
{
    const std::string good = encodePlayFile(sampleFile());
    std::string flipped = good;
    // Changes a single bit in the middle and keeps the length, so a size check alone could not
    // catch it.
    flipped[good.size() / 2] ^= 0x40;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "empty", "" },
        { "zeroed", std::string(good.size(), '\0') },
        { "cut short", good.substr(0, good.size() - 9) },
        { "a byte flipped", flipped },
        { "trailing bytes", good + "x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodePlayFile(c.bytes));
    }
}

} // namespace
