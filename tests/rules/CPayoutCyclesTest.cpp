// Payout cycles and banks: budgets, pacing tests, awards, carries and the saved layout.
#include "rules/CPlaySimulator.h"
#include "rules/ReelStrips.h"
#include "settings/CSavedVariables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pins down the money rules of the payout cycles: how the reel and feature banks are budgeted,
// when a win or feature may be given, how awards spend the banks, and what a finished cycle hands
// to the next. The tests set fields of the cycle records directly, call CPayoutCycles, and read
// the outcome from the records, the journal's meters, the simulated shell or the random
// generator's state. Where options vary or meters must start at zero, a case builds its own
// simulator instead of using the fixture's. Taking a stake, counting it and ending a play are
// separate calls, so they are tested separately.
class PayoutCyclesTest : public testing::Test {
protected:
    // GoogleTest constructs the fixture without arguments, so the TEST_F tests run on the default
    // options; the figures expected below rest on a return of 78 % at a base stake of 50.
    explicit PayoutCyclesTest(SimulatorOptions options = {}) : m_machine(options) {}

    CPayoutCycles& cycles() { return m_machine.cycles(); }
    // The current record is looked up at each call, so once endOfPlay has moved on this gives the
    // next cycle's record, while a reference taken earlier stays on the finished one.
    CycleRecord& cycle() { return m_machine.cycles().current(); }
    std::int32_t meter(const char* element, const char* entry = nullptr) { return m_machine.journal().value(element, entry); }

    CPlaySimulator m_machine;
};

} // namespace

// A cycle's budget is length x base stake x return percentage, split 40 to 60 between the reel and
// feature banks. At 78 % and 50 that is 2000 x 50 x 0.78 = 78000, giving 31200 and 46800; doubling
// the base stake doubles both.
TEST_F(PayoutCyclesTest, BudgetsFourCyclesFromTheShellsFigures)
{
    struct Case { float rtp; int baseStake; std::int32_t reelBank; std::int32_t featureBank; };
    const Case cases[] = {
        { 78.0f,  50, 31200, 46800 },
        { 78.0f, 100, 62400, 93600 },
        { 85.5f,  50, 34200, 51300 },
        {  0.0f,  50,     0,     0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rtp << "% of " << c.baseStake);
        SimulatorOptions options;
        options.returnPercentage = c.rtp;
        options.baseStake = c.baseStake;
        CPlaySimulator machine(options);
        const CycleState& state = machine.cycles().state();
        EXPECT_EQ(state.cycleCount, 4);
        EXPECT_EQ(state.currentCycle, 0);
        const std::array<std::int32_t, 4> jackpots{ 1, 1, 2, 1 };
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(state.cycles[i].length, 2000);
            EXPECT_EQ(state.cycles[i].reelBankStart, c.reelBank);
            EXPECT_EQ(state.cycles[i].reelBank, c.reelBank);
            EXPECT_EQ(state.cycles[i].featureBank, c.featureBank);
            EXPECT_EQ(state.cycles[i].jackpotsLeft, jackpots[i]);
        }
        // The initial copy must match the live state byte for byte at the start, because it is
        // what a completed pass through the four cycles is restored from.
        EXPECT_EQ(std::memcmp(&state, &machine.cycles().initialState(), sizeof state), 0);
    }
}

// One reset could satisfy the rules by chance, so many are tried. Only adjacent reels are
// compared: the first and third may rest on the same stop number.
TEST_F(PayoutCyclesTest, RestingStopsCarryNoTrailNumbersAndNoTwoNeighboursMatch)
{
    for (int i = 0; i < 500; ++i) {
        cycles().resetCycles();
        const auto& stops = cycles().restingStops();
        for (int r = 0; r < kReelCount; ++r) {
            const int stop = stops[static_cast<std::size_t>(r)];
            ASSERT_GE(stop, 0);
            ASSERT_LE(stop, 14);
            ASSERT_EQ(trailNumberOf(kReelStrips[static_cast<std::size_t>(r)][static_cast<std::size_t>(stop)]), 0);
            if (r > 0) {
                ASSERT_NE(stop, stops[static_cast<std::size_t>(r - 1)]);
            }
        }
    }
}

TEST_F(PayoutCyclesTest, SavedLayoutIsStopsThenLiveThenInitialThenIdentity)
{
    CSavedVariables saved;
    // Blocks are laid out in the order they are added, so the identity must come after the cycle
    // blocks. The values set below are changed after registration and still have to appear in the
    // bytes, so the blocks must refer to the live objects.
    cycles().registerSavedBlocks(saved);
    SavedIdentity identity{ 78.0f, 50, 7000 };
    saved.addBlock(identity);
    ASSERT_EQ(saved.totalBytes(), kGameSaveBytes);

    cycles().restingStops() = { 0x0A, 0x0B, 0x0C };
    cycles().state().currentCycle = 2;
    cycles().state().cycles[2].featureBank = 0x01020304;
    cycles().initialState().cycles[3].jackpotsLeft = -2;
    const std::string bytes = saved.toBytes();
    // Assembles the value from its highest byte down to its lowest, which fixes the saved format
    // as little-endian whatever the byte order of the machine running the test.
    const auto int32At = [&](std::size_t offset) {
        std::int32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = static_cast<std::int32_t>((static_cast<std::uint32_t>(v) << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]));
        return v;
    };
    // Three four-byte stops fill offsets 0 to 11, so the second is at 4. Each state takes 104
    // bytes: two leading fields of 8 bytes in all, then four records of 24. The live state
    // therefore starts at 12, the initial copy at 116 and the identity at 220, whose second field,
    // the base stake, is at 224.
    EXPECT_EQ(int32At(4), 0x0B);
    EXPECT_EQ(int32At(12), 4) << "cycleCount opens the live state";
    EXPECT_EQ(int32At(16), 2);
    EXPECT_EQ(int32At(12 + 8 + 2 * 24 + 20), 0x01020304) << "featureBank is a record's sixth field";
    EXPECT_EQ(int32At(12 + 104 + 8 + 3 * 24 + 16), -2) << "jackpotsLeft of the initial copy's last record";
    EXPECT_EQ(int32At(12 + 104 + 104 + 4), 50);

    const CycleState before = cycles().state();
    // Overwrites the live state first, so that the comparison after loading can't succeed merely
    // because nothing changed.
    cycles().resetCycles();
    EXPECT_EQ(saved.loadFromBytes(bytes), kGameSaveBytes);
    EXPECT_EQ(std::memcmp(&before, &cycles().state(), sizeof before), 0);
}

// An unchanged generator state proves that the refusal came before any random draw. That matters
// because an extra draw would shift the sequence for everything drawn afterwards.
TEST_F(PayoutCyclesTest, FeatureDueDrawsNothingAtOrBelowFiveHundred)
{
    cycle().featureBank = 500;
    const std::uint32_t state = m_machine.random().getState();
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(cycles().featureDue());
    EXPECT_EQ(m_machine.random().getState(), state);

    cycle().featureBank = 501;
    cycle().played = 1800;   // 90 %: every draw is below 100
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(cycles().featureDue());
    EXPECT_NE(m_machine.random().getState(), state);
}

TEST_F(PayoutCyclesTest, TheShareOfACycleDoneIsTruncatedAsADoubleAndFollowsTheLength)
{
    // Saved states may bring any length; the share is trunc(played / length * 100) in doubles,
    // which for 29 of 100 is 28, clamped to 0..99.
    struct Case { std::int32_t length; std::int32_t played; int percent; };
    // In doubles 29 / 100 * 100 comes to just under 29 and truncates to 28, where integer
    // arithmetic would give 29; 57 of 100 gives 56 in the same way. A full cycle is held at 99, a
    // negative count at 0, and a length of zero gives 0 instead of a division.
    const Case cases[] = {
        { 2000, 1999, 99 }, { 100, 29, 28 }, { 100, 57, 56 }, { 100, 100, 99 }, { 7, 3, 42 },
        { 100, -5, 0 }, { 0, 10, 0 }, { 1 << 20, 1 << 19, 50 }, { 2000, 1000, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.played << " of " << c.length);
        cycle().length = c.length;
        cycle().played = c.played;
        EXPECT_EQ(cycles().cyclePercentDone(), c.percent);
    }
}

TEST_F(PayoutCyclesTest, ReelWinsNeedFiftyPenceInTheBank)
{
    cycle().reelBank = 49;
    const std::uint32_t state = m_machine.random().getState();
    EXPECT_FALSE(cycles().reelWinDue(-1));
    EXPECT_EQ(m_machine.random().getState(), state);

    cycle().reelBank = 50;
    // With the start equal to the bank, nothing counts as spent, so only the share of the cycle
    // done sets the chance.
    cycle().reelBankStart = 50;
    cycle().played = 1900;   // 95 %: due 85 times in 100, and nothing is spent yet
    int due = 0;
    for (int i = 0; i < 1000; ++i)
        due += cycles().reelWinDue(-1) ? 1 : 0;
    // The expected count is 850 of 1000 with a standard deviation of about 11, so limits 70 away
    // on either side leave chance practically no room to fail the test.
    EXPECT_GT(due, 780);
    EXPECT_LT(due, 920);
}

TEST(PayoutCyclesJackpotTest, TheJackpotIsWeighedAgainstTheBankAsThePlayIsAtEveryStake)
{
    // The bank is budgeted in base-stake plays; the jackpot weighs jackpot x base / stake.
    struct Case { int stake; int base; std::int32_t weighed; };
    // The jackpot grows with the stake, so dividing by the stake cancels it out: 10000 x 50 / 50
    // and 20000 x 50 / 100 both weigh 10000. Only the base stake changes the figure, and 100
    // doubles it.
    const Case cases[] = {
        {  50,  50, 10000 }, { 100,  50, 10000 }, { 200,  50, 10000 },
        {  50, 100, 20000 }, { 100, 100, 20000 }, { 200, 100, 20000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << "p over base " << c.base);
        SimulatorOptions options;
        options.baseStake = c.base;
        CPlaySimulator machine(options);
        machine.record().selectedStake = c.stake;
        ASSERT_TRUE(machine.cycles().startOfPlay());
        CycleRecord& cycle = machine.cycles().current();
        EXPECT_TRUE(machine.cycles().reelWinDue(kRowJackpot)) << "a fresh cycle can give the jackpot";
        EXPECT_TRUE(machine.cycles().canAfford(machine.context().jackpotValue(), kRowJackpot));
        cycle.reelBank = c.weighed;
        EXPECT_FALSE(machine.cycles().reelWinDue(kRowJackpot)) << "the bank must exceed the weighed jackpot";
        // One penny more passes the quarter rule as well: 10001 of 31200, or 20001 of 62400 at
        // base 100, is 32 % of the starting bank.
        cycle.reelBank = c.weighed + 1;
        EXPECT_TRUE(machine.cycles().reelWinDue(kRowJackpot));
    }
}

TEST_F(PayoutCyclesTest, JackpotNeedsOneLeftAndAQuarterOfTheBank)
{
    struct Case { std::int32_t left; std::int32_t bank; std::int32_t start; bool allowed; };
    // Each refused row fails a different condition: no jackpot left, a bank merely equal to the
    // jackpot, or a share of the starting bank that truncates to 25 or less. 10400 of 40000 is
    // exactly 26 % and passes. A start of zero is refused rather than divided by.
    const Case cases[] = {
        { 1, 10001, 31200, true },
        { 0, 20000, 31200, false },
        { 1, 10000, 31200, false },   // must exceed the jackpot value
        { 1, 10001, 40004, false },   // 25.0 % of the start is not above a quarter
        { 1, 10399, 40000, false },   // 25.99 % truncates to 25
        { 1, 10400, 40000, true },
        { 2, 30000,     0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " left, bank " << c.bank << " of " << c.start);
        cycle().jackpotsLeft = c.left;
        cycle().reelBank = c.bank;
        cycle().reelBankStart = c.start;
        EXPECT_EQ(cycles().reelWinDue(kRowJackpot), c.allowed);
        EXPECT_EQ(cycles().canAfford(10000, kRowJackpot), c.allowed);
    }
    // An ordinary win may use the bank down to its last penny, unlike the jackpot, which the bank
    // must exceed. Row 12 is refused even for a single penny.
    cycle().reelBank = 500;
    EXPECT_TRUE(cycles().canAfford(500, 10));
    EXPECT_FALSE(cycles().canAfford(501, 0));
    EXPECT_FALSE(cycles().canAfford(1, 12));
}

TEST_F(PayoutCyclesTest, AwardsDrawTheBanksAndCountEveryPenny)
{
    struct Case { int amount; int kind; int index; std::int32_t reel; std::int32_t feature;
                  std::int32_t reelAfter; std::int32_t featureAfter; const char* error; };
    // Reel wins draw on the reel bank alone. Feature wins empty the feature bank first: 1500
    // against 1000 leaves 500 for the reel bank, which takes 5000 to 4500 or 300 to -200. An
    // overdraft doesn't stop the payment; it is recorded as an error, under a name that depends on
    // the kind of win.
    const Case cases[] = {
        {  400, kAwardReel,    2, 5000, 1000, 4600, 1000, nullptr },
        {  400, kAwardReel,    2,  300, 1000, -100, 1000, "<0" },
        { 1500, kAwardFeature, 0, 5000, 1000, 4500,    0, nullptr },   // the excess comes from the reel bank
        { 1500, kAwardFeature, 1,  300, 1000, -200,    0, "Feature" },
        {  900, kAwardFeature, 2, 5000, 1000, 5000,  100, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " kind " << c.kind);
        // A fresh machine for each case, since the journal and the shell's totals add up over
        // awards and the checks expect one award only.
        CPlaySimulator machine{ SimulatorOptions{} };
        CycleRecord& cycle = machine.cycles().current();
        cycle.reelBank = c.reel;
        cycle.featureBank = c.feature;
        machine.cycles().awardWin(c.amount, c.kind, c.index);
        EXPECT_EQ(cycle.reelBank, c.reelAfter);
        EXPECT_EQ(cycle.featureBank, c.featureAfter);
        CJournal& journal = machine.journal();
        EXPECT_EQ(journal.value("CashOut"), c.amount);
        EXPECT_EQ(machine.shell().totalWon(), c.amount);
        EXPECT_EQ(journal.value("ReelWin-[Error]"), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(journal.value("ReelWin-[Error]", c.error), 1);
        }
        if (c.kind == kAwardReel) {
            EXPECT_EQ(journal.value("ReelWins", winRowName(c.index)), c.amount);
        } else {
            // For feature awards the index selects the game that paid, so the cash and the game
            // count land under that game's own element.
            const char* element = std::array{ "CashGrab", "LootShoot", "Torbelle" }[static_cast<std::size_t>(c.index)];
            EXPECT_EQ(journal.value(element, "Cash"), c.amount);
            EXPECT_EQ(journal.value(element, "Games"), 1);
        }
    }
}

TEST_F(PayoutCyclesTest, RefusesAwardsOutsideOnePennyToTheJackpot)
{
    const CycleRecord before = cycle();
    // The jackpot is 10000 at the default stake, so 10001 is the first amount too large. Each
    // refusal is counted once and leaves the meters, the shell and the record's bytes untouched.
    for (int amount : { 0, -50, 10001 }) {
        SCOPED_TRACE(amount);
        cycles().awardWin(amount, kAwardReel, 0);
    }
    EXPECT_EQ(meter("Invalid GameWin"), 3);
    EXPECT_EQ(meter("CashOut"), 0);
    EXPECT_EQ(m_machine.shell().totalWon(), 0);
    EXPECT_EQ(std::memcmp(&before, &cycle(), sizeof before), 0);
}

TEST_F(PayoutCyclesTest, EveryJackpotUsesOneOfTheCyclesAllowance)
{
    cycle().jackpotsLeft = 1;
    cycle().reelBank = 15000;
    // The first award takes the last jackpot and brings the bank from 15000 to 5000 without an
    // error. The second is still paid, but is recorded as an error because none was left, and
    // takes the bank to -5000.
    cycles().awardWin(10000, kAwardReel, kRowJackpot);
    EXPECT_EQ(cycle().jackpotsLeft, 0);
    EXPECT_EQ(meter("ReelWin-[Error]"), 0);
    cycles().awardWin(10000, kAwardReel, kRowJackpot);
    EXPECT_EQ(meter("ReelWin-[Error]", "Jackpot"), 1);
    EXPECT_EQ(cycle().reelBank, -5000) << "a live machine keeps the overdraft";
}

TEST_F(PayoutCyclesTest, TheLastPlayOfCycleThreeRestoresTheInitialCopyThenCarries)
{
    CycleState& state = cycles().state();
    state.currentCycle = 3;
    // One play of one base stake takes 1999 to the full 2000 and so ends the cycle.
    state.cycles[3].played = 1999;
    state.cycles[3].reelBank = 100;
    state.cycles[3].featureBank = 250;
    state.cycles[0].featureBank = 1;   // spent in this pass; the initial copy restores it
    cycles().endOfPlay();
    EXPECT_EQ(state.currentCycle, 0);
    EXPECT_EQ(state.cycles[3].played, 0);
    // The 100 and 250 left over go to cycle 0's feature bank on top of its restored budget. The
    // carry has to follow the restore, which would otherwise wipe out the 350.
    EXPECT_EQ(state.cycles[0].featureBank, 46800 + 350);
    EXPECT_EQ(state.cycles[0].reelBank, 31200);
    EXPECT_EQ(meter("RemainingCash"), 350);
}

// The two banks are netted against each other when only one is overdrawn. A surplus goes to the
// next feature bank, even when it came from the reel bank; a shortfall is taken from the same bank
// of the next cycle. When both are overdrawn, each carries its own debt: -300 and -100 lower the
// next banks by 300 and 100.
TEST_F(PayoutCyclesTest, CarriesWhatIsLeftOrOverdrawnIntoTheNextCycle)
{
    struct Case { std::int32_t reel; std::int32_t feature; std::int32_t nextReel; std::int32_t nextFeature;
                  std::int32_t remaining; std::int32_t neg; std::int32_t negFeature; };
    const Case cases[] = {
        { -300,  100, 31200 - 200, 46800,        0, 200,   0 },   // sum -200: the overdraft less what is left
        {  100, -300, 31200,       46800 - 200,  0,   0, 200 },
        { -300, -100, 31200 - 300, 46800 - 100,  0, 300, 100 },
        {  500, -100, 31200,       46800 + 400, 400,  0,   0 },
        {    0,    0, 31200,       46800,        0,   0,   0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reel << ", " << c.feature);
        CPlaySimulator machine{ SimulatorOptions{} };
        CycleRecord& first = machine.cycles().current();
        first.played = 1999;
        first.reelBank = c.reel;
        first.featureBank = c.feature;
        machine.cycles().endOfPlay();
        EXPECT_EQ(machine.cycles().state().currentCycle, 1);
        EXPECT_EQ(machine.cycles().current().reelBank, c.nextReel);
        EXPECT_EQ(machine.cycles().current().featureBank, c.nextFeature);
        CJournal& journal = machine.journal();
        // Without an entry name the journal gives the element's total, which adds up surpluses and
        // shortfalls as positive amounts. The Neg entry is compared only where the feature bank
        // carries no debt.
        EXPECT_EQ(journal.value("RemainingCash"), c.remaining + c.neg + c.negFeature);
        if (c.negFeature == 0) {
            EXPECT_EQ(journal.value("RemainingCash", "Neg"), c.neg);
        }
    }
}

TEST_F(PayoutCyclesTest, APlayIsCountedAndChargedOnlyOnceTheShellTookItsStake)
{
    m_machine.record().selectedStake = 200;
    const float statistic = m_machine.settings().value("Game");
    // startOfPlay sets the price and sends the stake, but the meters and the statistic must wait
    // for playTaken, or a stake the shell never took would be counted as income.
    EXPECT_TRUE(cycles().startOfPlay());
    EXPECT_EQ(m_machine.settings().price(0), 200);
    EXPECT_EQ(meter("Total Game Plays"), 0) << "sent, but not yet taken";
    EXPECT_EQ(meter("CashIn"), 0);
    EXPECT_FLOAT_EQ(m_machine.settings().value("Game"), statistic);

    cycles().playTaken();
    EXPECT_EQ(meter("Total Game Plays"), 1);
    EXPECT_EQ(meter("Game Plays", "Level0"), 1);
    EXPECT_EQ(meter("CashIn"), 200);
    EXPECT_EQ(m_machine.shell().totalSpent(), 200);
    // The play lowers the statistic by its expected return, 78 % of 200, which is 156.
    EXPECT_FLOAT_EQ(m_machine.settings().value("Game"), -156.0f);
}

TEST(PayoutCyclesRefusalTest, AStakeTheShellDidNotTakeCountsNothing)
{
    // A shell with no spendable money: the stake is never sent.
    class BrokeShell : public IShellMoney {
    public:
        int addWin(int) override { return 0; }
        bool startPlay(int) override { return false; }
        bool modeIs(const char*) const override { return false; }
        int spendable() const override { return 0; }
        float returnPercentage() const override { return 78.0f; }
        int baseStake() const override { return 50; }
    } shell;
    // The machine gets the shell by pointer; because the shell is declared first, it is destroyed
    // after the machine.
    CPlaySimulator machine(SimulatorOptions{}, &shell);
    machine.record().selectedStake = 100;
    const float statistic = machine.settings().value("Game");
    EXPECT_FALSE(machine.cycles().startOfPlay());
    EXPECT_EQ(machine.journal().value("Total Game Plays"), 0);
    EXPECT_EQ(machine.journal().value("Game Plays"), 0);
    EXPECT_EQ(machine.journal().value("CashIn"), 0);
    EXPECT_FLOAT_EQ(machine.settings().value("Game"), statistic);
}

// Mode 0 gives whole hundreds from 400 to 2000 and mode 1 multiples of 200 up to 3400, all well
// within the fresh feature bank of 46800. Mode 2 has no exchange value and gives 0.
TEST_F(PayoutCyclesTest, ExchangeValuesAreWholeAmounts)
{
    for (int i = 0; i < 300; ++i) {
        const int v0 = cycles().exchangeValue(0, 500);
        EXPECT_EQ(v0 % 100, 0);
        EXPECT_GE(v0, 400);
        EXPECT_LE(v0, 2000);
        const int v1 = cycles().exchangeValue(1, 500);
        EXPECT_EQ(v1 % 200, 0);
        EXPECT_LE(v1, 3400);
    }
    EXPECT_EQ(cycles().exchangeValue(2, 500), 0);
    // Even the lowest mode 0 value, 400, exceeds this bank, so the call must record an error. The
    // count of exactly one also shows that the calls above recorded none.
    cycle().featureBank = 100;
    cycles().exchangeValue(0, 500);
    EXPECT_EQ(meter("Feature-[Error]", "Exchange"), 1);
}

TEST_F(PayoutCyclesTest, APlayAdvancesTheCycleByItsStakeInBaseStakePlays)
{
    struct Case { int stake; int baseStake; int plays; std::int32_t played; };
    const Case cases[] = {
        {  50,  50, 3, 3 },
        { 100,  50, 3, 6 },
        { 200,  50, 1, 4 },   // a 2-pound play at base 50 is four plays
        {  50, 100, 3, 1 },   // half a play each: the half left over waits for the next play
        {  50, 100, 4, 2 },
        { 200, 100, 2, 4 },
        { 200, 200, 5, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << " at base " << c.baseStake);
        SimulatorOptions options;
        options.baseStake = c.baseStake;
        CPlaySimulator machine(options);
        // Sets the play's stake directly, so that endOfPlay can be tested without going through
        // startOfPlay and the shell.
        machine.context().setPlayStake(c.stake);
        for (int i = 0; i < c.plays; ++i)
            machine.cycles().endOfPlay();
        EXPECT_EQ(machine.cycles().current().played, c.played);
        EXPECT_EQ(machine.cycles().state().currentCycle, 0);
    }

    // A cycle that ends inside a play carries, and the rest of the play counts in the next one.
    m_machine.context().setPlayStake(200);
    // A stake of 200 at base 50 is four plays: two bring 1998 to 2000 and end the cycle, and two
    // count in the next. What is carried is the untouched reel bank of 31200 plus the 100 in the
    // feature bank.
    cycle().played = 1998;
    cycle().featureBank = 100;
    cycles().endOfPlay();
    EXPECT_EQ(cycles().state().currentCycle, 1);
    EXPECT_EQ(cycles().state().cycles[0].played, 0);
    EXPECT_EQ(cycle().played, 2);
    EXPECT_EQ(cycle().featureBank, 46800 + 31200 + 100);
    EXPECT_EQ(cycles().cyclesCompleted(), 1);
}

// Amounts are stated for a 50p play and multiplied by stake / 50, so 400 becomes 1600 at a stake
// of 200. The base stake plays no part, as the row with stake 50 over base 100 shows.
TEST_F(PayoutCyclesTest, PrizesFixedInPenceScaleWithTheStake)
{
    struct Case { int stake; int baseStake; int scaled400; };
    const Case cases[] = {
        {  50,  50,  400 },
        { 100,  50,  800 },
        { 200,  50, 1600 },
        {  50, 100,  400 },   // the prizes follow the play's own stake, whatever the base
        { 100, 100,  800 },
        { 200, 200, 1600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << " at base " << c.baseStake);
        SimulatorOptions options;
        options.baseStake = c.baseStake;
        CPlaySimulator machine(options);
        machine.context().setPlayStake(c.stake);
        EXPECT_EQ(machine.cycles().scaledPence(400), c.scaled400);
        // A due exchange of mode 0 draws from 400..1900 pence for a 50p play, scaled.
        machine.cycles().current().played = 1800;   // 90 %: the feature is always due
        for (int i = 0; i < 200; ++i) {
            const int value = machine.cycles().exchangeValue(0, 500);
            // Values are rounded down to whole hundreds, so the lower limit is rounded the same
            // way. At a stake of 200 the range is 1600 to 7600.
            ASSERT_GE(value, c.scaled400 / 100 * 100);
            ASSERT_LE(value, machine.cycles().scaledPence(1900));
        }
    }
}
