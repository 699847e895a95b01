// Helpers of the presentation tests.
#include "PresentationTestSupport.h"

#include "audio/AudioDevice.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/PackageSettings.h"
#include "presentation/GlassDisplays.h"

#include <cstring>
#include <unistd.h>

namespace prestest {

namespace {

//  name                        locator                        count  x  y  reserved layer groups
constexpr MediaDescription kGlassAndButtons[] = {
    { "Glass#Bank",              ".image",                       0, 0, 0, 0, 0, {} },
    { "Glass#Credit",            ".image",                       0, 0, 0, 0, 0, {} },
    { "Glass#Message",           ".image",                       0, 0, 0, 0, 0, {} },
    { "Glass#FontNo1",           "FLAMENN.TTF::FlamencoD",       0, 0, 0, 0, 0, {} },
    { "Rtp#Message",             ".image",                       0, 0, 0, 0, 0, {} },
    { "PoundSignAnimation",      ".image",                      64, 0, 0, 0, 0, {} },
    { "HoldButton",              ".image",                       3, 0, 0, 0, 0, {} },
    { "HeldButton",              ".image",                       3, 0, 0, 0, 0, {} },
    { "StartButton",             ".image",                       0, 0, 0, 0, 0, {} },
    { "CancelButton",            ".image",                       0, 0, 0, 0, 0, {} },
    { "CollectButton",           ".image",                       0, 0, 0, 0, 0, {} },
    { "NudgeButton",             ".image",                       3, 0, 0, 0, 0, {} },
    { "TransferButton",          ".image",                       0, 0, 0, 0, 0, {} },
    { "ExitButton",              ".image",                       0, 0, 0, 0, 0, {} },
    { "BetUpButton",             ".image",                       0, 0, 0, 0, 0, {} },
    { "Repeat#TextYes",          ".image",                       0, 0, 0, 0, 0, {} },
    { "Winplan#Back",            ".image",                       0, 0, 0, 0, 0, {} },
    { "Winplan100#Back",         ".image",                       0, 0, 0, 0, 0, {} },
    { "Winplan200#Back",         ".image",                       0, 0, 0, 0, 0, {} },
    { "Stake50",                 ".image",                       0, 0, 0, 0, 0, {} },
    { "Stake100",                ".image",                       0, 0, 0, 0, 0, {} },
    { "Stake200",                ".image",                       0, 0, 0, 0, 0, {} },
    { "Winplan#Symbols",         ".image",                       8, 0, 0, 0, 0, {"Winplan#Group"} },
    { "Winplan100#Symbols",      ".image",                       8, 0, 0, 0, 0, {"Winplan100#Group"} },
    { "Winplan200#Symbols",      ".image",                       8, 0, 0, 0, 0, {"Winplan200#Group"} },
    { "Clickable#Model",         ".model",                       0, 0, 0, 0, 0, {} },
    { "Sound#StartButton",       "StartPress.wav",               0, 0, 0, 0, 0, {} },
    { "Sound#HoldReel",          "HoldReel1.wav",                0, 0, 0, 0, 0, {} },
    { "Sound#HoldReel",          "HoldReel2.wav",                0, 0, 0, 0, 0, {} },
    { "Sound#HoldReel",          "HoldReel3.wav",                0, 0, 0, 0, 0, {} },
    { "Sound#BombExplode",       "BombExplosion1.wav",           0, 0, 0, 0, 0, {} },
    { "Sound#Torbelle_CashWin",  "Torbelle_CashWin.wav",         0, 0, 0, 0, 0, {} },
    { "Sound#Torbelle_End",      "Torbelle_End.wav",             0, 0, 0, 0, 0, {} },
    { nullptr,                   nullptr,                        0, 0, 0, 0, 0, {} },
};

//  name                        locator    count  x  y  reserved layer groups
constexpr MediaDescription kBareNodes[] = {
    { "Glass#Message",           ".image",      0, 0, 0, 0, 0, {} },
    { "PoundSignAnimation",      ".image",     64, 0, 0, 0, 0, {} },
    { "NudgeButton",             ".image",      3, 0, 0, 0, 0, {} },
    { "Repeat#TextYes",          ".image",      0, 0, 0, 0, 0, {} },
    { "Winplan#Back",            ".image",      0, 0, 0, 0, 0, {} },
    { "Winplan100#Back",         ".image",      0, 0, 0, 0, 0, {} },
    { "Winplan200#Back",         ".image",      0, 0, 0, 0, 0, {} },
    { "Stake50",                 ".image",      0, 0, 0, 0, 0, {} },
    { "Stake100",                ".image",      0, 0, 0, 0, 0, {} },
    { "Stake200",                ".image",      0, 0, 0, 0, 0, {} },
    { "Winplan#Symbols",         ".image",      8, 0, 0, 0, 0, {"Winplan#Group"} },
    { "Winplan100#Symbols",      ".image",      8, 0, 0, 0, 0, {"Winplan100#Group"} },
    { "Winplan200#Symbols",      ".image",      8, 0, 0, 0, 0, {"Winplan200#Group"} },
    { "Winplan#Symbols(L)",      ".image",      9, 0, 0, 0, 0, {"Winplan(L)#Group"} },
    { nullptr,                   nullptr,       0, 0, 0, 0, 0, {} },
};

} // namespace

std::string packagePath() { return std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz"; }

std::filesystem::path outputFolder()
{
    const std::filesystem::path folder = std::filesystem::path(TORBELLE_BINARY_DIR) / "presentation-test-output";
    std::filesystem::create_directories(folder);
    return folder;
}

Picture pictureOf(CNode2D& node)
{
    Picture picture;
    int pitch = 0;
    const std::uint32_t* pixels = node.Lock(&pitch);
    if (pixels != nullptr) {
        picture.width = node.m_pictureWidth;
        picture.height = node.m_pictureHeight;
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
        for (int row = 0; row < picture.height; ++row)
            std::memcpy(&picture.pixels[static_cast<std::size_t>(row) * picture.width],
                        reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(row) * pitch,
                        static_cast<std::size_t>(picture.width) * 4);
    }
    node.Unlock();
    return picture;
}

const MediaDescription* ContextTest::table() const { return kBareNodes; }

void ContextTest::SetUp()
{
    CClock::setManual(true);
    CMediaLibrary::get().setFactory(&m_factory);
    ASSERT_GT(CMediaLibrary::get().Load(table(), false), 0);
    m_loaded = true;
    m_link = ShellLink::create(0, 16, 16);
    m_machine = std::make_unique<CPlaySimulator>(SimulatorOptions{});
    m_context.shell = m_link.get();
    m_context.rules = &m_machine->context();
    m_context.flags = &m_flags;
    setPresentationContext(&m_context);
    resetGlassDisplays();
}

void ContextTest::TearDown()
{
    setPresentationContext(nullptr);
    m_link.reset();
    m_machine.reset();
    if (m_loaded)
        CMediaLibrary::get().UnloadAll();
    CMediaLibrary::get().setFactory(nullptr);
    CClock::setManual(false);
}

void ContextTest::advanceSeconds(double seconds)
{
    CClock::advanceMicros(static_cast<std::int64_t>(seconds * 1e6));
}

const MediaDescription* SceneTest::table() const { return kGlassAndButtons; }

void SceneTest::SetUp()
{
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
    ASSERT_TRUE(std::filesystem::exists(packagePath())) << packagePath() << " is made by the default build";
    // An empty working folder, so that only the package answers; one per process, since the
    // engine keeps the folder it first saw as its working folder.
    m_previousFolder = std::filesystem::current_path();
    m_scratch = std::filesystem::temp_directory_path() / ("presentation-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_scratch);
    std::filesystem::current_path(m_scratch);
    CEngine::get().setPlatformVariablesPath(m_scratch.string());   // the log lands here
    CEngine::get().setQuit(false);

    CVideoDevice& device = CVideoDevice::get();
    device.setDeskMode(true, m_windowWidth, m_windowHeight);
    const IntRect rect{0, 0, 1024, 1536};
    ASSERT_TRUE(device.Create(kDeviceOpenGL, 1024, 1536, 32, false, 0, false, false, false, &rect));
    device.SetLogicalSize(1024, 1536);
    device.m_activeLayer = 1;
    ASSERT_TRUE(AudioDevice::get().open(2));
    SetPackageName(packagePath().c_str());
    SetPackagePassword(defaultPackagePassword().c_str());
    ContextTest::SetUp();
}

void SceneTest::TearDown()
{
    if (m_previousFolder.empty())
        return;   // skipped before anything was opened
    ContextTest::TearDown();
    AudioDevice::get().close();
    CVideoDevice::get().Close();
    CVideoDevice::get().setDeskMode(false);
    CVideoDevice::get().SetLogicalSize(0, 0);
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
    CEngine::get().setQuit(false);
    std::filesystem::current_path(m_previousFolder);
    std::filesystem::remove_all(m_scratch);
}

} // namespace prestest
