// Helpers of the presentation tests.
#include "PresentationTestSupport.h"

#include "engine/CClock.h"
#include "graphics/CX11Window.h"
#include "presentation/GlassDisplays.h"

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

// The presentationtest fixture writes to the same folder, so output names have to differ between
// the two.
std::filesystem::path outputFolder()
{
    return scenetest::outputFolder("presentation-test-output");
}

// This table holds plain image nodes only, with no fonts, sounds or models, and the tests using it
// open no device. The tests rely on its counts: 64 pound signs, 3 nudge buttons and 8 symbols in
// each win plan group.
const MediaDescription* ContextTest::table() const { return kBareNodes; }

// Builds the world the presentation code expects: manual clock, loaded nodes, shell link,
// simulator and flags. Derived fixtures change the nodes by overriding table(), which is virtual
// and is called from here.
void ContextTest::SetUp()
{
    CClock::setManual(true);
    CMediaLibrary::get().setFactory(&m_factory);
    // A failed load ends the set-up at this point. m_loaded then stays false, which tells TearDown
    // that there is nothing to unload.
    ASSERT_GT(CMediaLibrary::get().Load(table(), false), 0);
    m_loaded = true;
    m_link = ShellLink::create(0, 16, 16);
    m_machine = std::make_unique<CPlaySimulator>(SimulatorOptions{});
    // The context stores bare pointers and owns nothing. The link, the simulator and the flags
    // belong to the fixture and must stay alive for as long as the context is set.
    m_context.shell = m_link.get();
    m_context.rules = &m_machine->context();
    m_context.flags = &m_flags;
    // The context is handed over only once its pointers are filled in, and the glass displays are
    // reset after that, so they start afresh with this test's nodes and figures.
    setPresentationContext(&m_context);
    resetGlassDisplays();
}

void ContextTest::TearDown()
{
    // The context is withdrawn before the link and the simulator are destroyed, so presentation
    // code is never left with pointers to freed objects.
    setPresentationContext(nullptr);
    m_link.reset();
    m_machine.reset();
    if (m_loaded)
        CMediaLibrary::get().UnloadAll();
    // The factory is a member of this fixture and dies with it, so the library must let go of the
    // pointer. The nodes are unloaded first, while the factory still exists.
    CMediaLibrary::get().setFactory(nullptr);
    CClock::setManual(false);
}

void ContextTest::advanceSeconds(double seconds)
{
    // The clock takes whole microseconds, so 0.5 becomes 500000 and any smaller fraction is cut
    // off. No frame is played: code that depends on the time notices the jump at its next call.
    CClock::advanceMicros(static_cast<std::int64_t>(seconds * 1e6));
}

// The fuller table adds a font, sounds, a model and the remaining buttons, which is why this
// fixture opens a real scene first. The three Sound#HoldReel rows share one name and are told
// apart by instance number in row order, so their order matters.
const MediaDescription* SceneTest::table() const { return kGlassAndButtons; }

void SceneTest::SetUp()
{
    // A machine without a display skips the test. Where there is a display, a scene that does not
    // open is a failure, reported with the scene's own reason.
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
    scenetest::SceneWindow window;
    // The size is read when the window opens, so a derived fixture has to set these members before
    // this set-up runs.
    window.width = m_windowWidth;
    window.height = m_windowHeight;
    ASSERT_TRUE(m_scene.open(window)) << m_scene.failure();
    // The shared set-up comes last because it loads the media, which needs the open device and
    // package.
    ContextTest::SetUp();
}

void SceneTest::TearDown()
{
    // Without an open scene the shared set-up never ran, so its teardown must not run either.
    if (!m_scene.isOpen())
        return;   // skipped before anything was opened
    // This is the reverse of the set-up: the media are unloaded while the device is still open,
    // and then the scene closes.
    ContextTest::TearDown();
    m_scene.close();
}

} // namespace prestest
