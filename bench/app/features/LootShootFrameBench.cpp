// Rovi Diraz's heaviest frame: the spin-in of the grid, thirty-five £2 coins changing picture
// every frame, drawn over the glass of the top screen from the built package. The whole frame
// (begin, the state's step, draw, present) on the main thread, pacing off; process_cpu_ms is the
// whole process's CPU of a frame.
#include "app/GameContext.h"
#include "app/features/LootShootState.h"
#include "app/play/PlayInput.h"
#include "audio/AudioDevice.h"
#include "bench/ProcessCost.h"
#include "bench/app/LoadedPackage.h"
#include "engine/CClock.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "presentation/SceneLookup.h"
#include "shell/ShellLink.h"
#include "shell/ShellResponderSettings.h"
#include "tests/support/GameMediaRows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kFrameMs = 40;

/// The glass of the top screen and Rovi Diraz's objects, ended by a null row.
std::vector<MediaDescription> rows()
{
    return scenetest::gameMediaRows({ "Glass#Background", "TorbelleGlass#1", "Glass#Bank", "£2Coin#Flat", "LootShoot#Title",
                                      "LootShoot#£2", "LootShoot#TakeIt", "LootShoot#LeaveIt" });
}

/// Every loaded picture on the layer the scene set-up gives it (the background under the 3D scene).
void placeScene()
{
    for (const MediaEntry& entry : CMediaLibrary::get().entries()) {
        if (entry.type != MediaObjectType::ImageNode || !entry.object)
            continue;
        auto* node = static_cast<CNode2D*>(entry.object);
        const bool background = std::string_view(entry.name) == "Glass#Background";
        node->m_over3D = !background;
        AddToLayer(node, background ? 1 : 30);
    }
    if (CNode2D* glass = findImage("TorbelleGlass#1")) {
        glass->m_xAnchor = kAnchorLeft;
        glass->m_yAnchor = kAnchorTop;
        glass->m_x = glass->m_y = 0.0f;
    }
}

void BM_LootShootSpinInFrame(benchmark::State& state)
{
    benchscene::LoadedPackage package;
    if (!package.open({ .width = 1024, .height = 1536, .logicalWidth = 1024, .logicalHeight = 1536, .audio = false },
                      rows())) {
        state.SkipWithError(package.failure().c_str());
        return;
    }
    CVideoDevice& device = CVideoDevice::get();
    placeScene();
    {
        auto link = ShellLink::create(0, 16, 16);
        link->installBuiltInResponder(ShellResponderSettings{}, nullptr);
        link->initialise({ "ver=1.2" });
        GameContext game(std::move(link), ReelThread::None);
        game.game().feature.partPrizes[0] = 2000;
        PlayInput input(game.shell());
        LootShootState lootShoot(game, input);
        int frame = LootShootState::kSpinInFrames;
        const benchcost::ProcessCpuPerIteration processCpu;
        for (auto _ : state) {
            if (frame + 1 >= LootShootState::kSpinInFrames) {
                state.PauseTiming();
                lootShoot.enter();   // the grid again: the spin-in starts over
                frame = 0;
                state.ResumeTiming();
            }
            device.BeginFrame();
            CClock::advanceMs(kFrameMs);
            input.readFrame();
            lootShoot.step();
            device.RenderFrame();
            CInputs::get().ClearEdges();
            ++frame;
        }
        processCpu.report(state);
        state.counters["nodesDrawn"] = device.getDrawnNodeCount();
    }
}
BENCHMARK(BM_LootShootSpinInFrame)->Unit(benchmark::kMillisecond);

} // namespace
