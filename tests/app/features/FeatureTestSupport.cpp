// Helpers of the feature tests.
#include "tests/app/features/FeatureTestSupport.h"

#include "engine/CEngine.h"
#include "engine/CRandom.h"
#include "graphics/CNode2D.h"
#include "media/CMediaLibrary.h"
#include "rules/features/FeatureSplit.h"
#include "rules/features/FeatureTables.h"
#include "tests/support/GameMediaRows.h"

#include <gtest/gtest.h>

namespace featuretest {

namespace {

constexpr int kStart = 7;

} // namespace

std::vector<MediaDescription> featureRows()
{
    return scenetest::gameMediaRows({
        "CashGrab#Title", "CashGrab#Polo", "CashGrab#WheelItems", "Generic#WellDone", "Video#Display",
        "£2Coin#Flat", "LootShoot#Title", "LootShoot#£2", "LootShoot#TakeIt", "LootShoot#LeaveIt", "Glass#Bank",
    });
}

FeatureNodes::FeatureNodes(const std::vector<MediaDescription>& rows)
    : m_rows(rows)
{
    CMediaLibrary::get().setFactory(&m_factory);
    // The factory is set before Load, so that the rows become objects through it. Load gets a
    // pointer into m_rows, the object's own copy, which stays valid after a temporary argument
    // such as the default rows is gone. A load that yields nothing fails the test but does not
    // stop the constructor.
    EXPECT_GT(CMediaLibrary::get().Load(m_rows.data(), false), 0);
}

FeatureNodes::~FeatureNodes()
{
    // The members are destroyed only after this body, so m_factory still exists while the nodes
    // are unloaded. Clearing the pointer afterwards keeps the library from holding the address of
    // a destroyed factory.
    CMediaLibrary::get().UnloadAll();
    CMediaLibrary::get().setFactory(nullptr);
}

void runNodeFunctions()
{
    for (const MediaEntry& entry : CMediaLibrary::get().entries()) {
        if (entry.type != MediaObjectType::ImageNode || entry.object == nullptr)
            continue;
        auto* node = static_cast<CNode2D*>(entry.object);
        if (node->m_frameFunction && !node->m_frameFunction(node))
            node->m_frameFunction = nullptr;
    }
}

void armFeature(playtest::PlayHarness& harness, FeatureKind kind, int prize)
{
    harness.armNothing();
    harness.record().offers.trailWinDropIn = TrailOffer{ true, static_cast<int>(kind), prize };
}

bool runUntil(playtest::PlayHarness& harness, const std::function<bool()>& done, double gameSeconds)
{
    // Adding 0.5 before the cast rounds to the nearest whole frame. A time shorter than half a
    // frame gives no frames and leaves just the closing check of done().
    const int frames = static_cast<int>(gameSeconds * 1000.0 / playtest::PlayHarness::kFrameMs + 0.5);
    for (int i = 0; i < frames; ++i) {
        // The condition is asked before each frame, so one that already holds costs no frame. A
        // predicate that counts its own calls therefore counts frames.
        if (done())
            return true;
        if (!harness.frame())
            break;
        runNodeFunctions();
    }
    harness.syncLink();
    return done();
}

bool playIntoFeature(playtest::PlayHarness& harness, FeatureKind kind, int prize)
{
    if (!harness.runUntilState(PlayState::Idle, 10.0))
        return false;
    armFeature(harness, kind, prize);
    tapStart(harness);
    if (!runUntil(harness, [&] { return harness.state() == PlayState::FeatureAward; }, 20.0))
        return false;
    // The award state has just been reached and no further frame has run. Seeding before the play
    // would not do, because the draws of the play itself would move the generator on.
    seedForOnePart(harness, prize);
    const PlayState wanted = kind == FeatureKind::DodeVudu ? PlayState::CashGrab : PlayState::LootShoot;
    return runUntil(harness, [&] { return harness.state() == wanted; }, 20.0);
}

void seedForOnePart(playtest::PlayHarness& harness, int prize)
{
    playtest::seedSoThat([&] { return splitFeaturePrize(prize, harness.game().rules()).repeats == 0; },
                         CEngine::get().getRandom().getState());
}

void tapStart(playtest::PlayHarness& harness)
{
    // Two whole frames pass in this function, so a caller reads the state as it is after the
    // second one.
    harness.shell().inputLine(kStart, 1);
    harness.frame();
    runNodeFunctions();
    harness.frame();
    runNodeFunctions();
}

} // namespace featuretest
