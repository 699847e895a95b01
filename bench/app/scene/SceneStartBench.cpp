// Start-up of the game's scene: from process start to the first drawn frame of every object of
// the game's media table, read from the built package; and the cost of showing another texture
// pack entry on a node, which the coin spin-ins do for 35 coins every frame.
#include "app/scene/GameLocators.h"
#include "app/scene/GameMediaTable.h"
#include "audio/AudioDevice.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/CMediaLibrary.h"
#include "media/MediaKind.h"
#include "media/PackageSettings.h"
#include "video/CSoundVideoFactory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024, kHeight = 1536;
constexpr const char* kChildSwitch = "--first-frame-of-the-scene";

/// The package the default build makes, unless TORBELLE_BENCH_PACKAGE names another (the
/// comparison script hands both builds the same one).
std::string packagePath()
{
    const char* chosen = std::getenv("TORBELLE_BENCH_PACKAGE");
    return chosen && *chosen ? chosen : std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";
}

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

/// Shows every object the table made: image nodes on layer 1, models and rectangles in the scene.
void showEverything()
{
    for (const MediaEntry& entry : CMediaLibrary::get().entries()) {
        if (entry.object == nullptr)
            continue;
        if (entry.type == MediaObjectType::ImageNode) {
            auto* node = static_cast<CNode2D*>(entry.object);
            node->m_visible = true;
            AddToLayer(node, 1);
        } else if (entry.type == MediaObjectType::ModelNode) {
            static_cast<CNode3D*>(entry.object)->Show(true);
        }
    }
}

/// The child process: device, audio, package, the whole table, one frame. Prints the monotonic
/// time at which the frame was presented and the phases in seconds; the exit skips tear-down.
/// With a screenshot path the frame is read back and written there too.
[[noreturn]] void firstFrameOfTheScene(const char* package, const char* screenshot)
{
    const fs::path scratch = fs::temp_directory_path() / ("torbelle-scene-start-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);   // nothing loose on disk: only the package answers
    const double start = monotonicSeconds();
    const IntRect rect{0, 0, kWidth, kHeight};
    CVideoDevice& device = CVideoDevice::get();
    device.SetLogicalSize(kWidth, kHeight);
    if (!device.Create(kDeviceOpenGL, kWidth, kHeight, 32, false, 0, false, false, false, &rect) || !AudioDevice::get().open(2))
        std::_Exit(2);
    device.SetLogicalSize(kWidth, kHeight);
    SetPackageName(package);
    SetPackagePassword(defaultPackagePassword().c_str());
    CSoundVideoFactory soundsAndVideos;
    CGraphicsMediaFactory factory(&soundsAndVideos);
    CMediaLibrary::get().setFactory(&factory);
    const double opened = monotonicSeconds();
    if (CMediaLibrary::get().Load(kGameMediaTable.data(), false) != kGameMediaInstances)
        std::_Exit(3);
    const double loaded = monotonicSeconds();
    showEverything();
    device.setFrameCapture(screenshot != nullptr);
    if (!device.BeginFrame() || !device.RenderFrame())
        std::_Exit(4);
    const double drawn = monotonicSeconds();
    if (screenshot && !device.saveScreenshot(screenshot))
        std::_Exit(5);
    std::printf("%.6f %.6f %.6f %.6f\n", drawn, opened - start, loaded - opened, drawn - loaded);
    std::fflush(stdout);
    fs::current_path("/");
    fs::remove_all(scratch);
    std::_Exit(0);
}

/// Runs the child on the package; false when it failed. Fills the time from the spawn to the
/// presented frame and the child's phases.
bool runChild(const std::string& command, double& untilFrame, double (&phases)[3])
{
    const double spawned = monotonicSeconds();
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return false;
    double presented = 0;
    const bool read = std::fscanf(child, "%lf %lf %lf %lf", &presented, &phases[0], &phases[1], &phases[2]) == 4;
    if (::pclose(child) != 0 || !read)
        return false;
    untilFrame = presented - spawned;
    return true;
}

// Wall time from spawning the program to its first presented frame (the child's tear-down is
// not counted), after one untimed run that warms the disk cache. Counters: the child's device
// and audio start, the table's load, the frame. TORBELLE_BENCH_SHOTS names a folder where the
// untimed run leaves the frame as "game-scene.png".
void BM_ProcessStartToFirstFrame(benchmark::State& state)
{
    if (!CX11Window::isDisplayAvailable()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const std::string package = packagePath();
    if (!fs::exists(package)) {
        state.SkipWithError(("no package at " + package + " (build the media-package target)").c_str());
        return;
    }
    std::string command = "'";
    command.append(fs::read_symlink("/proc/self/exe").string()).append("' ").append(kChildSwitch);
    command.append(" '").append(package).append("'");
    std::string warmUp = command;
    if (const char* shots = std::getenv("TORBELLE_BENCH_SHOTS"); shots && *shots)
        warmUp.append(" '").append((fs::path(shots) / "game-scene.png").string()).append("'");
    double untilFrame = 0, phases[3] = {};
    if (!runChild(warmUp, untilFrame, phases)) {
        state.SkipWithError("the child did not draw the scene");
        return;
    }
    double opening = 0, loading = 0, drawing = 0;
    for (auto _ : state) {
        if (!runChild(command, untilFrame, phases)) {
            state.SkipWithError("the child did not draw the scene");
            return;
        }
        state.SetIterationTime(untilFrame);
        opening += phases[0];
        loading += phases[1];
        drawing += phases[2];
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["device_start_ms"] = opening * 1000 / n;
    state.counters["table_load_ms"] = loading * 1000 / n;
    state.counters["first_frame_ms"] = drawing * 1000 / n;
}
BENCHMARK(BM_ProcessStartToFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A device with the package set, made once for the in-process benchmark.
struct PackageDevice {
    bool ok = false;
    PackageDevice()
    {
        if (!CX11Window::isDisplayAvailable() || !fs::exists(packagePath()))
            return;
        const IntRect rect{0, 0, kWidth, kHeight};
        CVideoDevice& device = CVideoDevice::get();
        device.SetLogicalSize(kWidth, kHeight);
        if (!device.Create(kDeviceOpenGL, kWidth, kHeight, 32, false, 0, false, false, false, &rect))
            return;
        device.SetLogicalSize(kWidth, kHeight);
        static const std::string package = packagePath();
        SetPackageName(package.c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
        ok = true;
    }
};

// One SetImage of a texture pack entry whose sheet is already loaded: a coin's next picture.
void BM_PackEntrySetImage(benchmark::State& state)
{
    static PackageDevice device;
    if (!device.ok) {
        state.SkipWithError("no X display or no package");
        return;
    }
    CNode2D coin;
    char locator[96];
    int frame = 0;
    for (auto _ : state) {
        std::snprintf(locator, sizeof locator, GameLocators::kOnePoundSpinFormat, frame);
        frame = (frame + 1) % GameLocators::kCoinSpinFrames;
        if (!coin.SetImage(locator, GetPackagePassword())) {
            state.SkipWithError("the coin's picture did not load");
            return;
        }
    }
    state.counters["calls_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackEntrySetImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kChildSwitch) == 0)
        firstFrameOfTheScene(argv[2], argc == 4 ? argv[3] : nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
