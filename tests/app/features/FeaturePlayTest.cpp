// Whole plays into the features against the cabinet's wallet: the feature award with its repeats
// and its pauses, the Torbelle bonus paying its plan, the trail bonus with and without the
// permission to reach 8. Outcomes are forced by arming offers; the draws of a feature, where a
// test needs a particular one, by seeding the engine's generator as the feature begins.
#include "tests/app/PlayHarness.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "engine/CRandom.h"
#include "journal/CJournal.h"
#include "rules/CPlaySimulator.h"
#include "rules/ReelStrips.h"
#include "rules/TrailRules.h"
#include "rules/features/FeatureSplit.h"
#include "rules/features/FeatureTables.h"
#include "rules/features/TorbelleBoard.h"
#include "rules/features/TorbellePlan.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace playtest;
using AwardStep = FeatureAwardState::Step;
using BonusStep = TorbelleBonusState::Step;
using TrailStep = TrailBonusState::Step;

namespace {

// Plays whole games from Idle and checks what the award, the Torbelle bonus and the trail bonus
// show, how long they wait and what reaches the wallet. Each play follows one pattern: a spinInto
// helper arms the outcome and taps Start, a reach helper stops just before the feature draws and
// seeds the generator, and playOut or runUntil carries on while a callback watches the steps. The
// order matters, because the seed fits only the very next draws. One test calls pickTrailBonus
// directly, without a play.
constexpr int kCancel = 1;
constexpr int kStart = 7;
// Offers and feature records keep the kind as an int, so the enum value is converted once here.
constexpr int kTorbelle = static_cast<int>(FeatureKind::TorbelleBonus);
constexpr std::array<int, kReelCount> kHoldLines{ 3, 4, 5 };
// The length of a frame in seconds. Timers are looked at once a frame, so the timing checks allow
// this much lateness.
constexpr double kFrame = PlayHarness::kFrameMs / 1000.0;

// Reads the game's clock, so the measured times are game time and not the time the test takes to
// run.
double now()
{
    return CClock::nowSeconds();
}

const FeatureAwardState& award(PlayHarness& harness) { return harness.machine().featureAward(); }
const TorbelleBonusState& torbelle(PlayHarness& harness) { return harness.machine().torbelleBonus(); }
const TrailBonusState& trailBonus(PlayHarness& harness) { return harness.machine().trailBonus(); }

// From Idle: the spin lands three cash symbols, and the feature is the one a trail offer planned.
void spinIntoFeature(PlayHarness& harness, int kind, int prize)
{
    harness.armReelWin(kRowAllCash);
    // Without this offer the award plays its fall-back feature and counts an error, as a test
    // below checks by leaving it out.
    harness.record().offers.trailWinHold = TrailOffer{ true, kind, prize };
    harness.tap(kStart);
}

// Frames until the award is about to choose; its split is seeded to that many repeats.
bool reachAward(PlayHarness& harness, int prize, int repeats)
{
    if (!harness.runUntilState(PlayState::FeatureAward, 20.0))
        return false;
    EXPECT_EQ(award(harness).awardStep(), AwardStep::Choose);
    // The condition makes the same draw the award is about to make, with the same prize and rules.
    // The split that fitted here is therefore the one the award gets, provided nothing else draws
    // in between.
    seedSoThat([&] { return splitFeaturePrize(prize, harness.game().rules()).repeats == repeats; });
    return true;
}

// The rest of the play, every Torbelle spin stopped by Start; observe() looks before each frame.
bool playOut(PlayHarness& harness, const std::function<void()>& observe = {}, bool pressStart = true)
{
    bool latched = false;
    // 22500 frames, which is 900 seconds at 25 frames a second.
    for (int frame = 0; frame < 25 * 900; ++frame) {
        if (harness.state() == PlayState::Idle)
            return true;
        if (observe)
            observe();
        // A latched press reads for one frame; the next frame reads it released.
        latched = pressStart && !latched && harness.state() == PlayState::TorbelleBonus &&
                  torbelle(harness).bonusStep() == BonusStep::Spin;
        if (latched)
            harness.shell().inputLine(kStart, 1);
        if (!harness.frame())
            return false;
    }
    // The last frame of the loop may have been the one that reached Idle.
    return harness.state() == PlayState::Idle;
}

// Stops of a losing line whose trail numbers add up to onLine, with at most mostInView over the
// nine stops in view.
std::array<int, kReelCount> losingStops(int onLine, int mostInView)
{
    // Stops wrap round the strip: stop -1, the one before stop 0, becomes the last one.
    auto number = [](int reel, int stop) { return trailNumberOf(kReelStrips[reel][(stop + kStopsPerReel) % kStopsPerReel]); };
    for (int a = 0; a < kStopsPerReel; ++a)
        for (int b = 0; b < kStopsPerReel; ++b)
            for (int c = 0; c < kStopsPerReel; ++c) {
                const std::array<int, kReelCount> stops{ a, b, c };
                const ReelCodes codes{ kReelStrips[0][a], kReelStrips[1][b], kReelStrips[2][c] };
                int line = 0, inView = 0;
                for (int r = 0; r < kReelCount; ++r) {
                    const int stop = stops[static_cast<std::size_t>(r)];
                    line += number(r, stop);
                    // Each reel shows the stop before the line, the one on it and the one after
                    // it, nine in all.
                    inView += number(r, stop - 1) + number(r, stop) + number(r, stop + 1);
                }
                // The line must also win nothing by itself at a stake of 50.
                if (line == onLine && inView <= mostInView && !evaluateCodes(50, codes, nullptr))
                    return stops;
            }
    ADD_FAILURE() << "the strips have no such line";
    return {};
}

// The trail-four offer that lets a spin stop the trail on 4 without the permission to reach 8.
constexpr TrailOffer kFourWithoutPermission{ true, -1, 0 };

// From Idle: the trail is held on 2 from an earlier play and the reels are held on a losing line
// of trail numbers 2, so the spin stops the trail on 4. The trail-four offer may be a permission.
void spinIntoTrailBonus(PlayHarness& harness, const TrailOffer& four = kFourWithoutPermission)
{
    // Clears what an earlier play of the same test may have left armed.
    harness.armNothing();
    // Two on the line takes the trail from 2 to 4. With at most 3 in view, Add Again would give 4
    // + 2 = 6 and Numbers In View at most 4 + 3 = 7, so both can be picked without the permission.
    const std::array<int, kReelCount> stops = losingStops(2, 3);
    harness.game().reels().setPositions(stops.data());
    harness.record().spin.holdsEnabled = true;
    for (int line : kHoldLines)
        harness.tap(line);
    // Confirms that the three taps were taken as holds; otherwise the reels would spin away from
    // the chosen line.
    EXPECT_EQ(harness.record().spin.held, (std::array<bool, kReelCount>{ true, true, true }));
    harness.record().offers.trailFour = four;
    harness.game().rules().setPlayStake(harness.record().selectedStake);   // the stake stays, so does the trail
    // The trail is set just before the tap, after the stake, so that nothing in between can move
    // it off 2.
    harness.record().trail.position = 2;
    harness.record().trail.heldCount = 1;
    harness.tap(kStart);
}

// Frames until the trail bonus is about to pick; the pick is seeded so that fits(pick) holds.
bool reachTrailBonus(PlayHarness& harness, bool permission, const std::function<bool(const TrailBonusPick&)>& fits)
{
    if (!harness.runUntilState(PlayState::TrailBonus, 10.0)) {
        ADD_FAILURE() << "no trail bonus: " << playStateName(harness.state()) << ", trail " << harness.record().trail.position;
        return false;
    }
    EXPECT_EQ(trailBonus(harness).bonusStep(), TrailStep::SetUp);
    // The pick depends on the numbers now showing, so they are read from the reels that have just
    // stopped.
    const TrailNumbersInView inView = trailNumbersInView(harness.game().reels());
    seedSoThat([&] { return fits(pickTrailBonus(permission, inView, harness.game().rules())); });
    return true;
}

bool isOption(const TrailBonusPick& pick, TrailBonusOption option)
{
    return pick.option == static_cast<int>(option);
}

} // namespace

// The cases share one harness, so the expected wallet carries over: 1000 - 50 + 1200 = 2150, then
// 2200, then 10650.
TEST(FeaturePlayTest, TheTorbelleBonusPaysItsPlanInWholePoundsOnceIntoTheWallet)
{
    struct Case { int plan; int paid; const char* why; };
    const Case cases[] = {
        { 1250, 1200, "whole pounds only" },
        {   50,  100, "a plan below a pound plays a pound" },
        { 8500, 8500, "no script reaches it: the highest total that has scripts, the rest in coins" },
    };
    IdleHarness harness;
    long expected = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long cash = meter("Torbelle", "Cash");
        const long games = meter("Torbelle", "Games");
        constexpr std::int32_t kBank = 1000000;
        // Set afresh for each case, so that the amount taken from the bank can be checked exactly.
        harness.game().cycles().current().featureBank = kBank;
        spinIntoFeature(harness, kTorbelle, c.plan);
        // With no repeats the whole plan goes into a single part.
        ASSERT_TRUE(reachAward(harness, c.plan, 0));
        ASSERT_TRUE(playOut(harness)) << playStateName(harness.state());
        expected += c.paid - 50;
        EXPECT_EQ(harness.wallet().spendable, expected);
        EXPECT_EQ(torbelle(harness).bonusTotal(), c.paid);
        EXPECT_EQ(meter("Torbelle", "Cash"), cash + c.paid);
        EXPECT_EQ(meter("Torbelle", "Games"), games + 1) << "paid as one feature win";
        EXPECT_EQ(harness.game().cycles().current().featureBank, kBank - c.paid) << "from the feature bank";
        EXPECT_EQ(harness.shell().getUnreportedWin(), 0);
    }
}

TEST(FeaturePlayTest, ARepeatedAwardPlaysEachPartAndPaysTheirSumOnce)
{
    IdleHarness harness;
    constexpr int kPlan = 5000;
    const long games = meter("Torbelle", "Games");
    spinIntoFeature(harness, kTorbelle, kPlan);
    ASSERT_TRUE(reachAward(harness, kPlan, 2));
    // The award draws its split in this frame, and the record holds the parts only afterwards.
    harness.frame();
    const FeatureRecord& feature = harness.game().game().feature;
    ASSERT_EQ(feature.repeats, 2);
    // A copy, so that the prizes as dealt can be compared after the play has ended.
    const std::array<int, 4> parts = feature.partPrizes;
    EXPECT_EQ(parts[0] + parts[1] + parts[2], kPlan);
    EXPECT_EQ(parts[3], 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(parts[static_cast<std::size_t>(i)], kPartAbove);

    // One entry for each of the three parts. The part index is used on them unchecked, which
    // relies on the two repeats asserted above.
    std::array<bool, 3> intro{}, wonShown{}, repeatClip{};
    std::array<int, 3> played{};
    ASSERT_TRUE(playOut(harness, [&] {
        const std::size_t part = static_cast<std::size_t>(feature.partIndex);
        if (harness.state() == PlayState::TorbelleBonus) {
            intro[part] = intro[part] || torbelle(harness).bonusStep() == BonusStep::Intro;
            played[part] = torbelle(harness).plan().target;
        }
        if (harness.state() == PlayState::FeatureAward) {
            wonShown[part] = wonShown[part] || award(harness).awardStep() == AwardStep::YouHaveWon;
            // The first part passes through the Clip step too, so only later parts count as
            // showing a repeat clip.
            repeatClip[part] = repeatClip[part] || (part > 0 && award(harness).awardStep() == AwardStep::Clip);
        }
    }));
    EXPECT_EQ(played, (std::array<int, 3>{ parts[0], parts[1], parts[2] })) << "each part plays its own prize";
    EXPECT_EQ(intro, (std::array<bool, 3>{ true, false, false })) << "repeats skip the board's intro";
    EXPECT_EQ(wonShown, (std::array<bool, 3>{ true, true, true }));
    EXPECT_EQ(repeatClip, (std::array<bool, 3>{ false, true, true }));
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + kPlan);
    EXPECT_EQ(meter("Torbelle", "Games"), games + 1);
}

// The test itself takes away the first part's win as the feature hands back, and then watches how
// the award goes on.
TEST(FeaturePlayTest, APartThatWinsNothingGoesOnWithoutYouHaveWon)
{
    IdleHarness harness;
    constexpr int kPlan = 3000;
    spinIntoFeature(harness, kTorbelle, kPlan);
    ASSERT_TRUE(reachAward(harness, kPlan, 1));
    FeatureRecord& feature = harness.game().game().feature;
    bool zeroed = false;
    int secondPart = 0;
    double zeroedAt = 0.0, nextPartAt = 0.0;
    std::array<bool, 2> wonShown{};
    ASSERT_TRUE(playOut(harness, [&] {
        const std::size_t part = static_cast<std::size_t>(feature.partIndex);
        // The step in which the award has the part's win in its record but has not yet acted on
        // it.
        const bool back = harness.state() == PlayState::FeatureAward && award(harness).awardStep() == AwardStep::PartOver;
        // The first part comes back as if its feature had won nothing.
        if (back && part == 0 && !zeroed) {
            // The total already includes this part, so the win is subtracted before it is cleared;
            // the other way round nothing would come off.
            feature.total -= feature.partWin;
            feature.partWin = 0;
            zeroed = true;
            zeroedAt = now();
            secondPart = feature.partPrizes[1];
        }
        // Zero stands for not yet seen, so only the first frame of the second part sets the time.
        if (harness.state() == PlayState::TorbelleBonus && part == 1 && nextPartAt == 0.0)
            nextPartAt = now();
        if (harness.state() == PlayState::FeatureAward)
            wonShown[part] = wonShown[part] || award(harness).awardStep() == AwardStep::YouHaveWon;
    }));
    ASSERT_TRUE(zeroed);
    EXPECT_EQ(wonShown, (std::array<bool, 2>{ false, true }));
    // The wait for a win takes five seconds, so less than one second shows that it was left out.
    EXPECT_LT(nextPartAt - zeroedAt, 1.0) << "no five seconds of a win that is not there";
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + secondPart) << "the sum of the parts' wins, not the plan";
}

TEST(FeaturePlayTest, TheAwardPausesForTheFanfareTheWinAndTheFarewell)
{
    IdleHarness harness;
    constexpr int kPlan = 700;
    spinIntoFeature(harness, kTorbelle, kPlan);
    ASSERT_TRUE(reachAward(harness, kPlan, 0));
    // Since emplace leaves an existing entry alone, each step keeps the time of its first frame. A
    // step that was not seen would read as 0 below and fail the check.
    std::map<AwardStep, double> firstSeen;
    double endOfPlay = 0.0;
    ASSERT_TRUE(playOut(harness, [&] {
        if (harness.state() == PlayState::FeatureAward)
            firstSeen.emplace(award(harness).awardStep(), now());
        if (harness.state() == PlayState::EndOfPlay && endOfPlay == 0.0)
            endOfPlay = now();
    }));
    EXPECT_NEAR(firstSeen[AwardStep::Clip] - firstSeen[AwardStep::Fanfare], 1.75, kFrame + 1e-6);
    EXPECT_NEAR(firstSeen[AwardStep::NextPart] - firstSeen[AwardStep::YouHaveWon], 5.0, kFrame + 1e-6);
    // This wait ends in a change of play state and not just of step, so it is allowed one frame
    // more.
    EXPECT_NEAR(endOfPlay - firstSeen[AwardStep::Farewell], 3.0, 2 * kFrame + 1e-6);
}

// Only the reel win is armed here, so the award finds no offer that says which feature to play.
TEST(FeaturePlayTest, AnAwardWithNoFeaturePlannedPlaysTheFallBackAndCountsTheError)
{
    IdleHarness harness;
    const long errors = meter("TrailWin-[Error]");
    harness.armReelWin(kRowAllCash);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::FeatureAward, 20.0));
    // Gives the award the frame in which it chooses the feature.
    harness.frame();
    EXPECT_EQ(harness.game().game().feature.kind, static_cast<int>(FeatureKind::DodeVudu));
    EXPECT_EQ(harness.game().game().feature.prize, harness.game().cycles().scaledPence(kFallbackFeaturePrize));
    EXPECT_EQ(meter("TrailWin-[Error]"), errors + 1);
}

TEST(FeaturePlayTest, ATorbelleSpinStopsByItselfAndATwentyPoundSegmentPaysTwentyCoinsEverSooner)
{
    // A total some script reaches through ring 1's £20 segment.
    const std::vector<TorbelleScript>& scripts = torbelleScripts();
    // Follows a script the way the board plays it: begin on the outer ring, look up the value of
    // each spin's segment, and go one ring in after an arrow. The same segment number means
    // something else on another ring, so the ring has to be tracked.
    auto paysTwenty = [](const TorbelleScript& s) {
        int ring = 0;
        for (int i = 0; i < s.spins; ++i) {
            const int value = torbelleRing(ring).segments[s.segments[static_cast<std::size_t>(i)]].value;
            if (value == 2000)
                return true;
            if (value == kTorbelleArrow)
                ++ring;
        }
        return false;
    };
    // The total of the first script with such a segment serves as the plan.
    int plan = 0;
    for (const TorbelleScript& s : scripts)
        if (paysTwenty(s)) {
            plan = s.total;
            break;
        }
    ASSERT_GT(plan, 0);

    IdleHarness harness;
    spinIntoFeature(harness, kTorbelle, plan);
    ASSERT_TRUE(reachAward(harness, plan, 0));
    // Stops at the step before the script is drawn, the last moment at which a seed can decide it.
    ASSERT_TRUE(harness.runUntil([&] {
        return harness.state() == PlayState::TorbelleBonus && torbelle(harness).bonusStep() == BonusStep::Script;
    }, 10.0));
    // Several scripts can have the same total, so the plan alone does not guarantee the £20
    // segment. The trial draw takes the same arguments as the real one, including the script
    // played last.
    seedSoThat([&] {
        const TorbellePlan drawn = planTorbelle(plan, harness.game().rules().jackpotValue(), harness.game().game().lastTorbelleScript,
                                                harness.game().rules());
        return paysTwenty(scripts[static_cast<std::size_t>(drawn.script)]);
    });

    double spinStarted = 0.0, firstStop = 0.0;
    double payStarted = 0.0;
    bool paying = false;
    int paidBefore = 0;
    std::vector<std::vector<double>> payments;   // each payment's coin times from its start
    ASSERT_TRUE(playOut(harness, [&] {
        if (harness.state() != PlayState::TorbelleBonus)
            return;
        const TorbelleBonusState& bonus = torbelle(harness);
        if (bonus.bonusStep() == BonusStep::Spin && spinStarted == 0.0)
            spinStarted = now();
        // The first frame after spinning, whatever step follows, marks the end of the first spin.
        if (bonus.bonusStep() != BonusStep::Spin && spinStarted > 0.0 && firstStop == 0.0)
            firstStop = now();
        const bool nowPaying = bonus.bonusStep() == BonusStep::Pay;
        // A new list is opened in the first frame of a payment, before any of its coins is
        // recorded.
        if (nowPaying && !paying) {
            payStarted = now();
            payments.emplace_back();
        }
        paying = nowPaying;
        // The last coin of a payment lands in the frame that goes back to spinning.
        for (int coin = paidBefore; coin < bonus.bonusTotal(); coin += 100)
            payments.back().push_back(now() - payStarted);
        paidBefore = bonus.bonusTotal();
    }, false));
    EXPECT_NEAR(firstStop - spinStarted, 10.0 + 3 * kFrame, kFrame + 1e-6) << "10 s, then the light rests on the segment";
    // A £20 segment is paid in £1 coins, so its payment is the one with 20 times.
    const auto twenty = std::find_if(payments.begin(), payments.end(), [](const auto& p) { return p.size() == 20; });
    ASSERT_NE(twenty, payments.end());
    // The first coin after 0.5 s, the next 0.5 s later, each later one 1.5 times sooner than the
    // one before; the pay timer is looked at once a frame.
    double previous = 0.0;
    for (std::size_t coin = 0; coin < twenty->size(); ++coin) {
        SCOPED_TRACE(coin);
        // The due gaps are 0.5, 0.5, 0.333, 0.222, 0.148 and so on.
        const double due = coin == 0 ? 0.5 : 0.5 / std::pow(1.5, static_cast<double>(coin) - 1.0);
        const double gap = (*twenty)[coin] - previous;
        // No coin can follow sooner than the next frame. Once the due gap is shorter than that,
        // the coins come one a frame.
        EXPECT_GE(gap + 1e-6, std::max(due, kFrame));
        EXPECT_LT(gap, due + kFrame + 1e-6);
        previous = (*twenty)[coin];
    }
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + plan);
}

TEST(FeaturePlayTest, WithoutThePermissionNoTrailBonusOptionCanReachEight)
{
    // A bare simulator supplies the rules and the generator, as the pick needs no play around it.
    CPlaySimulator machine(SimulatorOptions{});
    // Three numbers for each reel, the middle one on the line. In the second view the line adds up
    // to 1 + 2 + 0, and 4 + 3 gives the 7; in the last one all nine add up to 12, and 4 + 12 gives
    // the 16.
    const TrailNumbersInView views[] = {
        { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 1, 0, 0, 2, 0, 0, 0, 0 },   // Add Again gives 7
        { 0, 2, 0, 0, 2, 0, 0, 1, 0 },   // Add Again would give 9
        { 2, 1, 2, 1, 2, 1, 1, 1, 1 },   // Numbers In View would give 16
    };
    for (const TrailNumbersInView& view : views) {
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            SCOPED_TRACE(seed);
            // Fixed seeds make every run the same, and the trace above names the seed that fails.
            machine.random().setSeed(seed);
            const TrailBonusPick pick = pickTrailBonus(false, view, machine.context());
            EXPECT_FALSE(pick.skill);
            // The boost and the top of the selector are checked on every pick, whichever option
            // was chosen.
            EXPECT_GE(pick.boost, 5);
            EXPECT_LE(pick.boost, 7);
            EXPECT_GE(pick.selectorTop, 6);
            EXPECT_LE(pick.selectorTop, 7);
            ASSERT_FALSE(isOption(pick, TrailBonusOption::SkillShot));
            // The result counts only when Add Again is the chosen option. It must lie above 4 as
            // well, so a line without numbers rules the option out.
            if (isOption(pick, TrailBonusOption::AddAgain)) {
                EXPECT_GT(pick.addAgain, 4);
                EXPECT_LT(pick.addAgain, 8);
            }
            if (isOption(pick, TrailBonusOption::NumbersInView)) {
                EXPECT_LT(pick.numbersInView, 8);
            }
        }
    }
}

TEST(FeaturePlayTest, TrailBonusesWithoutThePermissionEndThePlayBelowEight)
{
    IdleHarness harness;
    for (TrailBonusOption option : { TrailBonusOption::Boost, TrailBonusOption::Selector, TrailBonusOption::AddAgain,
                                     TrailBonusOption::NumbersInView }) {
        SCOPED_TRACE(kTrailBonusOptions[static_cast<std::size_t>(option)].shown);
        const long counted = meter("TrailBonus", kTrailBonusOptions[static_cast<std::size_t>(option)].journalEntry);
        spinIntoTrailBonus(harness);
        ASSERT_TRUE(reachTrailBonus(harness, false, [&](const TrailBonusPick& pick) { return isOption(pick, option); }));
        std::vector<int> counts;
        bool endOfPlay = false;
        ASSERT_TRUE(harness.runUntil([&] {
            if (harness.state() == PlayState::TrailBonus) {
                const TrailBonusState& bonus = trailBonus(harness);
                // Counts are noted as they change, so one that stays up for many frames is listed
                // once. Zero is not taken for a count.
                if (bonus.bonusStep() == TrailStep::Selector && bonus.countShown() > 0 &&
                    (counts.empty() || counts.back() != bonus.countShown()))
                    counts.push_back(bonus.countShown());
                // Start is pressed only while the names cycle, so the Selector is left to run for
                // its full time.
                if (bonus.bonusStep() == TrailStep::Cycling)
                    harness.shell().inputLine(kStart, 1);
            }
            // The play passes through EndOfPlay on its way to Idle, so the visit has to be
            // remembered.
            endOfPlay = endOfPlay || harness.state() == PlayState::EndOfPlay;
            return harness.state() == PlayState::Idle;
        }, 60.0));
        EXPECT_TRUE(endOfPlay);
        EXPECT_LT(harness.record().trail.position, 8);
        EXPECT_GE(harness.record().trail.position, 1);
        EXPECT_EQ(meter("TrailBonus", kTrailBonusOptions[static_cast<std::size_t>(option)].journalEntry), counted + 1);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            EXPECT_NE(counts[i], 4) << "the Selector never shows 4";
            EXPECT_LE(counts[i], 7);
        }
        if (option == TrailBonusOption::Selector) {
            // 30 s at 0.5 s each makes about 60 counts. Equal neighbours would be listed as one,
            // hence the much lower bound.
            EXPECT_GT(counts.size(), 20u) << "30 s of counts, each shown 0.5 s";
        }
    }
}

// No input follows the spin, so each step ends by its own timer: 15 s of cycling, 1 s of reveal
// and 30 s of selector.
TEST(FeaturePlayTest, TrailBonusDecisionsTimeOutByThemselves)
{
    IdleHarness harness;
    spinIntoTrailBonus(harness);
    ASSERT_TRUE(reachTrailBonus(harness, false, [](const TrailBonusPick& pick) { return isOption(pick, TrailBonusOption::Selector); }));
    std::map<TrailStep, double> firstSeen;
    ASSERT_TRUE(harness.runUntil([&] {
        if (harness.state() == PlayState::TrailBonus)
            firstSeen.emplace(trailBonus(harness).bonusStep(), now());
        return harness.state() == PlayState::EndOfPlay;
    }, 60.0));
    EXPECT_NEAR(firstSeen[TrailStep::Reveal] - firstSeen[TrailStep::Cycling], 15.0, kFrame + 1e-6);
    EXPECT_NEAR(firstSeen[TrailStep::Selector] - firstSeen[TrailStep::Reveal], 1.0, kFrame + 1e-6);
    EXPECT_NEAR(firstSeen[TrailStep::Done] - firstSeen[TrailStep::Selector], 30.0, kFrame + 1e-6);
}

TEST(FeaturePlayTest, SkillShotBouncesBetweenFourAndEightAndStopsWhereStartIsPressed)
{
    IdleHarness harness;
    constexpr int kPlan = 1000;
    // Unlike the offer without the permission, this one names the feature and the prize that
    // reaching 8 will win.
    const TrailOffer permission{ true, kTorbelle, kPlan };
    spinIntoTrailBonus(harness, permission);
    ASSERT_TRUE(reachTrailBonus(harness, true, [](const TrailBonusPick& pick) {
        return isOption(pick, TrailBonusOption::SkillShot) && pick.skill;
    }));
    ASSERT_TRUE(harness.runUntil([&] {
        if (trailBonus(harness).bonusStep() == TrailStep::Cycling)
            harness.shell().inputLine(kStart, 1);
        return trailBonus(harness).bonusStep() == TrailStep::SkillShot;
    }, 20.0));
    std::vector<int> counts;
    ASSERT_TRUE(harness.runUntil([&] {
        const int count = trailBonus(harness).countShown();
        if (counts.empty() || counts.back() != count)
            counts.push_back(count);
        // Fourteen counts cover one full way up and down and the second turn at 8.
        return counts.size() == 14;
    }, 5.0));
    EXPECT_EQ(counts, (std::vector<int>{ 4, 5, 6, 7, 8, 7, 6, 5, 4, 5, 6, 7, 8, 7 }));

    // Cancel held (the skill flag is set) holds each count for half a second: Start takes the 8.
    harness.press(kCancel);
    ASSERT_TRUE(harness.runUntil([&] { return trailBonus(harness).countShown() == 8; }, 5.0));
    // Stays within the half second that the 8 is held, so the tap still finds it.
    harness.run(0.2);
    ASSERT_EQ(trailBonus(harness).countShown(), 8);
    harness.tap(kStart);
    // Released only after the tap, since the counts would run at full speed again without it.
    harness.release(kCancel);
    EXPECT_EQ(harness.record().trail.position, 8);
    ASSERT_TRUE(harness.runUntilState(PlayState::FeatureAward, 1.0)) << "8 wins the feature the permission planned";
    seedSoThat([&] { return splitFeaturePrize(kPlan, harness.game().rules()).repeats == 0; });
    ASSERT_TRUE(playOut(harness));
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + kPlan);
}

// After the first frame of a wait, a feature's frames allocate nothing: the award's waits, the
// trail bonus's cycling names and the Torbelle light spinning.
TEST(FeaturePlayTest, SteadyFeatureFramesDoNotAllocate)
{
    IdleHarness harness;
    // One frame is run before counting, as entering a wait may allocate. The length asked for must
    // be shorter than the wait, or the change to the next step would be counted too.
    auto steadyFrames = [&](double seconds) {
        harness.frame();
        alloctest::AllocationCount allocations;
        // Rounded down to whole frames, which keeps the count inside the time given.
        const int frames = static_cast<int>(seconds / kFrame);
        for (int i = 0; i < frames; ++i)
            harness.frame();
        return allocations.count();
    };
    spinIntoFeature(harness, kTorbelle, 2000);
    ASSERT_TRUE(reachAward(harness, 2000, 0));
    harness.frame();
    // With the uncounted frames this stays below the fanfare's 1.75 s.
    EXPECT_EQ(steadyFrames(1.5), 0) << "the fanfare";
    ASSERT_TRUE(harness.runUntil([&] {
        return harness.state() == PlayState::TorbelleBonus && torbelle(harness).bonusStep() == BonusStep::Spin;
    }, 5.0));
    // One second short of the ten after which the light stops by itself.
    EXPECT_EQ(steadyFrames(9.0), 0) << "the spinning light";
    // The spins run out unpressed, about ten seconds each, which is why the limit is so long.
    ASSERT_TRUE(harness.runUntil([&] { return award(harness).awardStep() == AwardStep::YouHaveWon; }, 200.0));
    EXPECT_EQ(steadyFrames(4.5), 0) << "you have won";
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 20.0));

    spinIntoTrailBonus(harness);
    // Any pick will do, because the option is not revealed while the names are cycling.
    ASSERT_TRUE(reachTrailBonus(harness, false, [](const TrailBonusPick&) { return true; }));
    harness.frame();
    // Ends before the fifteen seconds at which the cycling stops by itself.
    EXPECT_EQ(steadyFrames(12.0), 0) << "the names cycling";
}
