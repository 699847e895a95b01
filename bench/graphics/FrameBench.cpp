// Frame cost of a steady scene of 350 image nodes with painted texts at 1024 x 1536: main-thread
// CPU time per frame without the pacing sleep, the unpaced frame rate, and the paced rate.
#include "engine/CClock.h"
#include "bench/ProcessCost.h"
#include "graphics/CNode2D.h"
#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 1536, kNodes = 350;

std::string writeTile()
{
    const auto path = std::filesystem::temp_directory_path() / "torbelle-frame-bench-tile.tga";
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 32, 0x28};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const unsigned char pixel[4] = {0x40, 0xC0, 0x80, 0xFF};
    for (int i = 0; i < 64 * 64; ++i)
        out.write(reinterpret_cast<const char*>(pixel), 4);
    return path.string();
}

/// The device and the scene, made once for all benchmarks.
struct Scene {
    std::unique_ptr<CText2D> text;
    std::vector<std::unique_ptr<CNode2D>> nodes;
    std::string tile;   // the picture file, removed with the scene
    bool ok = false;

    Scene()
    {
        if (!CX11Window::isDisplayAvailable())
            return;
        CVideoDevice& device = CVideoDevice::get();
        const IntRect rect{0, 0, kWidth, kHeight};
        device.SetLogicalSize(kWidth, kHeight);
        if (!device.Create(kDeviceOpenGL, kWidth, kHeight, 32, false, 0, false, false, false, &rect))
            return;
        device.SetLogicalSize(kWidth, kHeight);
        tile = writeTile();
        text = std::make_unique<CText2D>("Arial", 18);
        text->m_outline = true;
        text->m_outlineDx = text->m_outlineDy = 2;
        for (int i = 0; i < kNodes; ++i) {
            auto node = std::make_unique<CNode2D>();
            if (i % 5 == 0)
                PaintIntoNodeCentred(text.get(), node.get(), "%d.%02d", i, i % 100);
            else
                node->SetImage(tile.c_str(), "");
            node->m_x = static_cast<float>((i * 37) % kWidth);
            node->m_y = static_cast<float>((i * 53) % kHeight);
            node->m_spin = (i % 7 == 0) ? 15.0f : 0.0f;
            node->m_opacity = (i % 3 == 0) ? 0.5f : 0.0f;
            AddToLayer(node.get(), i % 2 ? 1 : 30);
            nodes.push_back(std::move(node));
        }
        ok = true;
        saveShot();
    }
    ~Scene()
    {
        std::error_code ignored;
        if (!tile.empty())
            std::filesystem::remove(tile, ignored);
    }

    /// With TORBELLE_BENCH_SHOTS naming a folder, the scene's frame as "steady-scene.png" there.
    /// Time frames in a run without it: the read-back's large buffers change how glibc trims
    /// the heap for the rest of the process.
    void saveShot()
    {
        const char* shots = std::getenv("TORBELLE_BENCH_SHOTS");
        if (shots == nullptr || *shots == '\0')
            return;
        CVideoDevice& device = CVideoDevice::get();
        device.setFrameCapture(true);
        device.BeginFrame();
        device.RenderFrame();
        device.setFrameCapture(false);
        device.saveScreenshot((std::filesystem::path(shots) / "steady-scene.png").string());
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void frame()
{
    CVideoDevice::get().BeginFrame();
    CVideoDevice::get().RenderFrame();
}

// Time is the wall time of an unpaced frame; CPU is the main thread's alone, and process_cpu_ms
// the whole process's (llvmpipe's own threads with it).
void BM_SteadySceneFrame(benchmark::State& state)
{
    if (!scene().ok) {
        state.SkipWithError("no X display or no OpenGL device (run under xvfb-run)");
        return;
    }
    CVideoDevice::get().setPacing(false);
    const benchcost::ProcessCpuPerIteration processCpu;
    for (auto _ : state)
        frame();
    processCpu.report(state);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteadySceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The paced loop over 10 seconds: frames counted against the clock.
void BM_PacedFrameRate(benchmark::State& state)
{
    if (!scene().ok) {
        state.SkipWithError("no X display or no OpenGL device (run under xvfb-run)");
        return;
    }
    CVideoDevice::get().setPacing(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            frame();
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["paced_frames_per_second"] = frames / seconds;
    }
    CVideoDevice::get().setPacing(false);
}
BENCHMARK(BM_PacedFrameRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
