// The attract half's frame on the main thread: its own step (flicker, message line, three chases,
// the shell checks) headless over the lamp pictures, and a whole unpaced
// frame (begin, step, draw, present) with the lamp pictures of the built package under X.
#include "app/GameContext.h"
#include "app/cycle/MainCycleHalves.h"
#include "bench/ProcessCost.h"
#include "bench/app/LoadedPackage.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "shell/ShellLink.h"
#include "shell/ShellResponderSettings.h"
#include "tests/support/GameMediaRows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFrameMs = 40;

/// The rows of the game's media table that attract works on, ended by a null row.
std::vector<MediaDescription> attractRows()
{
    return scenetest::gameMediaRows({ "Glass#Message", "Nudges#Nudges", "Nudges#Numbers", "Trail#Numbers",
                                      "Winplan#Symbols", "Winplan100#Symbols", "Winplan200#Symbols",
                                      "ExitButton" });
}

/// The game on the built-in responder in attract, over the lamps loaded by the caller.
struct AttractGame {
    std::unique_ptr<GameContext> game;
    std::unique_ptr<AttractHalf> half;

    AttractGame()
    {
        auto link = ShellLink::create(0, 16, 16);
        link->installBuiltInResponder(ShellResponderSettings{}, nullptr);
        link->initialise({ "ver=1.2" });
        game = std::make_unique<GameContext>(std::move(link), ReelThread::None);
        half = std::make_unique<AttractHalf>(*game);
    }
    /// One frame; a stay that ends (the inactivity guard, after five game minutes) begins again
    /// outside the timing.
    void step(benchmark::State& state)
    {
        CClock::advanceMs(kFrameMs);
        game->reels().tick();
        if (half->stepFrame())
            return;
        state.PauseTiming();
        half->end();
        CEngine::get().setQuit(false);
        half->begin();
        state.ResumeTiming();
    }
};

/// The lamp rows one above the other across a 1024 x 768 window.
void layOutLamps()
{
    int placed = 0;
    for (const MediaEntry& entry : CMediaLibrary::get().entries()) {
        if (entry.type != MediaObjectType::ImageNode || !entry.object)
            continue;
        auto* node = static_cast<CNode2D*>(entry.object);
        node->m_x = 70.0f + 126.0f * static_cast<float>(placed % 8);
        node->m_y = 60.0f + 110.0f * static_cast<float>(placed / 8);
        ++placed;
        AddToLayer(node, 1);
    }
}

// The step alone in live mode with no money (all three groups chasing), headless: nodes without
// pictures, no device.
void BM_AttractStep(benchmark::State& state)
{
    CEngine::get().setQuit(false);
    CClock::setManual(true);
    CGraphicsMediaFactory factory;
    const std::vector<MediaDescription> rows = attractRows();
    CMediaLibrary::get().setFactory(&factory);
    CMediaLibrary::get().Load(rows.data(), false);
    {
        AttractGame attract;
        if (!attract.half->begin()) {
            state.SkipWithError("attract did not begin");
        } else {
            for (auto _ : state)
                attract.step(state);
            attract.half->end();
        }
    }
    CMediaLibrary::get().UnloadAll();
    CMediaLibrary::get().setFactory(nullptr);
    CClock::setManual(false);
}
BENCHMARK(BM_AttractStep)->Unit(benchmark::kMicrosecond);

// A whole frame with the lamp pictures drawn, pacing off; CPU is the main thread's alone, and
// process_cpu_ms the whole process's.
void BM_AttractFrameWithLamps(benchmark::State& state)
{
    benchscene::LoadedPackage package;
    if (!package.open({ .width = 1024, .height = 768, .logicalWidth = 1024, .logicalHeight = 768, .audio = false },
                      attractRows())) {
        state.SkipWithError(package.failure().c_str());
        return;
    }
    CVideoDevice& device = CVideoDevice::get();
    layOutLamps();
    {
        AttractGame attract;
        if (!attract.half->begin()) {
            state.SkipWithError("attract did not begin");
        } else {
            const benchcost::ProcessCpuPerIteration processCpu;
            for (auto _ : state) {
                device.BeginFrame();
                attract.step(state);
                device.RenderFrame();
                CInputs::get().ClearEdges();
            }
            processCpu.report(state);
            attract.half->end();
        }
    }
}
BENCHMARK(BM_AttractFrameWithLamps)->Unit(benchmark::kMillisecond);

} // namespace
