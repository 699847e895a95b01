// Rovi Diraz's heaviest frame: the spin-in of the grid, thirty-five £2 coins changing picture
// every frame, drawn over the glass of the top screen from the built package. The whole frame
// (begin, the state's step, draw, present) on the main thread, pacing off.
#include "app/GameContext.h"
#include "app/GameMediaTable.h"
#include "app/LootShootState.h"
#include "app/PlayInput.h"
#include "audio/AudioDevice.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/CMediaLibrary.h"
#include "media/PackageSettings.h"
#include "presentation/SceneLookup.h"
#include "shell/ShellLink.h"
#include "shell/ShellResponderSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kFrameMs = 40;

/// The glass of the top screen and Rovi Diraz's objects, ended by a null row.
std::vector<MediaDescription> rows()
{
    const std::string_view names[] = { "Glass#Background", "TorbelleGlass#1", "Glass#Bank", "£2Coin#Flat", "LootShoot#Title",
                                       "LootShoot#£2", "LootShoot#TakeIt", "LootShoot#LeaveIt" };
    std::vector<MediaDescription> out;
    for (const MediaDescription& row : kGameMediaTable)
        if (row.name && std::find(std::begin(names), std::end(names), row.name) != std::end(names))
            out.push_back(row);
    out.push_back(MediaDescription{});
    return out;
}

/// The built package beside the benchmark's folder (build/bin/..).
std::filesystem::path packagePath()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    return exe.parent_path().parent_path() / "game" / "data2.vmz";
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
    const std::filesystem::path package = packagePath();
    if (!CX11Window::isDisplayAvailable() || !std::filesystem::exists(package)) {
        state.SkipWithError("needs an X display (xvfb-run) and the built package");
        return;
    }
    CEngine::get().setQuit(false);
    CVideoDevice& device = CVideoDevice::get();
    const IntRect rect{ 0, 0, 1024, 1536 };
    if (!device.Create(kDeviceOpenGL, 1024, 1536, 32, false, 0, false, false, false, &rect)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    device.SetLogicalSize(1024, 1536);
    device.setPacing(false);
    CClock::setManual(true);
    SetPackageName(package.c_str());
    SetPackagePassword(defaultPackagePassword().c_str());
    CGraphicsMediaFactory factory;
    const std::vector<MediaDescription> table = rows();
    CMediaLibrary::get().setFactory(&factory);
    CMediaLibrary::get().Load(table.data(), false);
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
        state.counters["nodesDrawn"] = device.getDrawnNodeCount();
    }
    CMediaLibrary::get().UnloadAll();
    CMediaLibrary::get().setFactory(nullptr);
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
    device.Close();
    device.SetLogicalSize(0, 0);
    CClock::setManual(false);
}
BENCHMARK(BM_LootShootSpinInFrame)->Unit(benchmark::kMillisecond);

} // namespace
