// The offer logic: what may be armed, when, and for how much.
#include "rules/CPlaySimulator.h"

#include <gtest/gtest.h>

namespace {

// Runs the offer logic many times on a simulated machine and examines which offers are set in the
// play record afterwards. Each pass first writes the stops, banks, trail or latch that its rule
// depends on, then calls makeOffers and reads the records. Because offers come up by chance, a
// test asserts what must hold on each pass and separately counts that the allowed offers did
// occur. The fixture's record is a reference into its machine, so values written there are what
// the offer logic reads.
class OffersTest : public testing::Test {
protected:
    void setStops(const ReelStops& stops) { m_machine.reels().setPositions(stops.data()); }
    bool anyTrailOffer() const
    {
        const OfferRecords& o = m_record.offers;
        return o.trailWinHold.set || o.trailWinNudge.set || o.trailWinDropIn.set || o.trailFour.set;
    }
    bool anyReelOrHoldOffer() const
    {
        const OfferRecords& o = m_record.offers;
        return o.hold3OnAPair.set || o.holdOnWin.set || o.holdAfterNudge.set || o.reelWinStraight.set ||
               o.reelWinNudgable.set || o.reelWinDropIn.set;
    }
    /// Keeps the banks full so that affordability never decides.
    void fillBanks()
    {
        CycleRecord& cycle = m_machine.cycles().current();
        cycle.reelBank = cycle.reelBankStart;
        cycle.featureBank = 46800;
    }

    CPlaySimulator m_machine{ SimulatorOptions{} };
    PlayRecord& m_record = m_machine.record();
};

constexpr ReelStops kCherriesShowing{ 5, 1, 5 };   // Cherries, no trail numbers
constexpr ReelStops kBlue7sShowing{ 3, 13, 3 };

} // namespace

TEST_F(OffersTest, OnlyTheSmallWinsShowingCanBeHeld)
{
    struct Case { ReelStops stops; bool mayBeOffered; };
    const Case cases[] = { { kCherriesShowing, true }, { kBlue7sShowing, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mayBeOffered);
        int offered = 0;
        // A single call may offer nothing even when the win is allowed, so the count over 1000
        // calls decides.
        for (int i = 0; i < 1000; ++i) {
            setStops(c.stops);
            fillBanks();
            m_record.nudgesGiven = false;
            m_machine.offers().makeOffers();
            offered += m_record.offers.holdOnWin.set ? 1 : 0;
        }
        if (c.mayBeOffered)
            EXPECT_GT(offered, 0);
        else
            EXPECT_EQ(offered, 0);
    }
    // The Cherries counter equals the counter for all rows together, so no other row was ever
    // journalled as a hold on a win.
    EXPECT_EQ(m_machine.journal().value("Hold-OnWin[Offer]", "Cherries"), m_machine.journal().value("Hold-OnWin[Offer]"));
}

TEST_F(OffersTest, NoTrailOfferWhileNoFeatureIsDue)
{
    m_machine.cycles().current().featureBank = 500;   // the latch can never turn on
    int permissions = 0;
    for (int i = 0; i < 3000; ++i) {
        // The multipliers 7 and 3 are odd, so each reel passes through all 16 stops in 16 plays;
        // play 5 sets stops 5, 3 and 15. Together with the nine trail positions the pattern
        // repeats after 144 plays.
        setStops({ static_cast<int>(i % 16), static_cast<int>(i * 7 % 16), static_cast<int>(i * 3 % 16) });
        m_record.trail.position = i % 9;
        m_machine.offers().makeOffers();
        ASSERT_FALSE(m_record.featureDueLatch);
        ASSERT_FALSE(m_record.offers.trailWinHold.set || m_record.offers.trailWinNudge.set || m_record.offers.trailWinDropIn.set);
        if (m_record.offers.trailFour.set) {
            ASSERT_EQ(m_record.offers.trailFour.tier, -1) << "the trail bonus cannot lead to a feature";
            ++permissions;
        }
    }
    // Without this the tier check above could pass simply because no trail-four offer was ever
    // made.
    EXPECT_GT(permissions, 0);
}

TEST_F(OffersTest, ReelWinsAndTrailWinsAreNeverArmedTogether)
{
    int reelWins = 0;
    int trailWins = 0;
    std::array<int, kWinRows> rows{};
    for (int i = 0; i < 20000; ++i) {
        setStops({ static_cast<int>(i % 16), static_cast<int>(i * 7 % 16), static_cast<int>(i * 3 % 16) });
        fillBanks();
        // Forced on before each call, so that trail wins stay possible in every pass whatever the
        // last call left in the latch.
        m_record.featureDueLatch = true;
        m_record.trail.position = i % 9;
        // Follows from the position, because 9 is a multiple of 3: position 4 comes with a held
        // count of 1, position 6 with 0.
        m_record.trail.heldCount = i % 3;
        m_record.featureWon = false;
        m_machine.offers().makeOffers();
        const OfferRecords& o = m_record.offers;
        ASSERT_FALSE(anyReelOrHoldOffer() && anyTrailOffer()) << "play " << i;
        // The drop-in offer is a record of another type and cannot stand in this list, so reelWins
        // and rows count straight and nudgable wins only.
        for (const RowOffer* offer : { &o.reelWinStraight, &o.reelWinNudgable })
            if (offer->set) {
                ++reelWins;
                ++rows[static_cast<std::size_t>(offer->winIndex)];
            }
        for (const TrailOffer* offer : { &o.trailWinHold, &o.trailWinNudge, &o.trailWinDropIn }) {
            if (!offer->set)
                continue;
            ++trailWins;
            // A whole number of pounds within the tier's range, and never above the feature bank.
            ASSERT_GE(offer->tier, 0);
            // The tier indexes the minimum and maximum tables below, so its range has to be
            // asserted before they are read.
            ASSERT_LE(offer->tier, 2);
            ASSERT_EQ(offer->prize % 100, 0);
            ASSERT_GE(offer->prize, COffers::kTierMinimum[offer->tier]);
            ASSERT_LE(offer->prize, COffers::kTierMaximum[offer->tier]);
            ASSERT_LE(offer->prize, m_machine.cycles().current().featureBank);
        }
    }
    EXPECT_GT(reelWins, 0);
    EXPECT_GT(trailWins, 0);
    EXPECT_EQ(rows[kRowAllCash], 0);
    EXPECT_EQ(rows[kRowJackpot], 0);
    EXPECT_GT(rows[kRowCherries], rows[kRowRed7s]) << "the weights favour the small wins";
}

TEST_F(OffersTest, LateInACycleEveryReelWinIsStraight)
{
    int straight = 0;
    for (int i = 0; i < 5000; ++i) {
        fillBanks();
        // Written again in each pass so that all 5000 calls are made at the same late point of the
        // cycle.
        m_machine.cycles().current().played = 1750;   // 87 %
        m_record.trail.position = 0;
        m_machine.offers().makeOffers();
        ASSERT_FALSE(m_record.offers.reelWinNudgable.set);
        straight += m_record.offers.reelWinStraight.set ? 1 : 0;
    }
    EXPECT_GT(straight, 0);
}

TEST_F(OffersTest, HoldOffersNeedMoneyForThePlay)
{
    struct Case { int spendable; bool announced; };
    const Case cases[] = { { 49, false }, { 50, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spendable);
        // A new machine for each case starts with an empty journal; otherwise offers counted in
        // one case would show up in the other.
        CPlaySimulator machine{ SimulatorOptions{} };
        machine.shell().setSpendable(c.spendable);
        int holds = 0;
        for (int i = 0; i < 1000; ++i) {
            machine.reels().setPositions(kCherriesShowing.data());
            machine.offers().makeOffers();
            const OfferRecords& o = machine.record().offers;
            // The three flags together form the condition, so a call adds at most 1 however many
            // hold offers it sets.
            holds += o.holdOnWin.set || o.holdAfterNudge.set || o.hold3OnAPair.set ? 1 : 0;
        }
        EXPECT_EQ(holds > 0, c.announced);
        EXPECT_EQ(machine.journal().value("Hold-OnWin[Offer]") > 0, c.announced);
    }
}

TEST_F(OffersTest, PendingKindsFollowTheirFamilies)
{
    EXPECT_FALSE(m_machine.offers().offerPending(kOfferReelOrHold));
    m_record.trail.position = 8;
    EXPECT_TRUE(m_machine.offers().offerPending(kOfferReelOrHold)) << "a full trail counts as pending";
    // The trail has to be emptied again, or the full trail would still make the reel-or-hold kind
    // pending in the check below.
    m_record.trail.position = 0;
    m_record.offers.trailFour.set = true;
    EXPECT_TRUE(m_machine.offers().offerPending(kOfferTrail));
    EXPECT_FALSE(m_machine.offers().offerPending(kOfferReelOrHold));
    // 3 is neither of the kinds used above, and such a value is answered with false.
    EXPECT_FALSE(m_machine.offers().offerPending(3));
}
