// The video device: creation on the engine's OpenGL driver in our own window, the frame pair
// with its fixed drawing order, pacing, the physics hand-shake and close.
#include "graphics/CVideoDevice.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CArchiveFileSystem.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CFrameCompositor.h"
#include "graphics/CNode3D.h"
#include "graphics/CQuadBatch.h"
#include "graphics/CText2D.h"
#include "graphics/CX11Window.h"
#include "graphics/FrameHeap.h"
#include "graphics/GraphicsHooks.h"
#include "log/ErrorLog.h"
#include "settings/CUserOptions.h"
#include "settings/ThreadPriority.h"

#include <irrlicht/irrlicht.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace irr;

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kPollMicros = 1000;   // the pacing's step: the frame ends on a whole one
constexpr int kThreadStartTimeoutMs = 5000;
constexpr int kDeskFrameWidth = 1024;
constexpr int kDeskFrameHeight = 1536;

/// The engine back ends in the order kind 4 tries them; only OpenGL has a driver here.
struct EngineDriver {
    int kind;
    const char* name;
    video::E_DRIVER_TYPE type;
    // False makes createEngine pass over the entry, so asking for that kind alone fails.
    bool available;
};
constexpr std::array<EngineDriver, 3> kEngineDrivers{{
    {kDeviceDirect3D9, "D3D9", video::EDT_DIRECT3D9, false},
    {kDeviceDirect3D8, "D3D8", video::EDT_DIRECT3D8, false},
    {kDeviceOpenGL, "OpenGL", video::EDT_OPENGL, true},
}};

/// Threads of Mesa's software rasteriser (llvmpipe), which otherwise starts one per core and an
/// idle compute pool as large beside them. Measured on the game's frames, drawn only where they
/// change and the reels only in their windows: every frame, a spin's too, is drawn in time on
/// the main thread itself, and each rasteriser thread would only add CPU and wake-ups in
/// hand-overs.
constexpr const char* kRasteriserThreads = "0";

/// Set before the OpenGL context exists, unless the user chose a number.
void limitRasteriserThreads()
{
    ::setenv("LP_NUM_THREADS", kRasteriserThreads, 0);
}

/// True when a node blinking with that period is due to flip; the next flip is then a period on.
bool blinkDue(float periodSeconds, std::int64_t& nextBlinkMicros, std::int64_t nowMicros)
{
    // A period of zero switches blinking off, whatever time is stored.
    if (periodSeconds == 0.0f || nowMicros < nextBlinkMicros)
        return false;
    // Counted from now, not from the missed due time, so a long stall causes one flip and no burst
    // of catch-up flips. A period of 0.5 is due again 500000 microseconds later.
    nextBlinkMicros = nowMicros + static_cast<std::int64_t>(periodSeconds * kMicrosPerSecond);
    return true;
}

/// Adds fn when absent (true) or removes it (false), keeping the order of the rest.
bool toggle(CVideoDevice::FrameCallback* list, int& count, CVideoDevice::FrameCallback fn)
{
    // A callback is listed at most once, since a second call with the same function finds it here
    // and takes it out.
    for (int i = 0; i < count; ++i)
        if (list[i] == fn) {
            for (int j = i + 1; j < count; ++j)
                list[j - 1] = list[j];
            list[--count] = nullptr;
            return false;
        }
    // A full list also answers false, so false means "not listed now", whether it was removed or
    // found no room.
    if (count >= CVideoDevice::kCallbackCapacity)
        return false;
    list[count++] = fn;
    return true;
}

/// Calls each callback in order, dropping those that return false.
void runCallbacks(CVideoDevice::FrameCallback* list, int& count)
{
    // Compacts in place: kept does not run ahead of i, so a kept callback is written to its own
    // slot or an earlier one. If the second of three returns false, the third moves to slot 1 and
    // slot 2 becomes null.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        CVideoDevice::FrameCallback fn = list[i];
        if (fn())
            list[kept++] = fn;
    }
    for (int i = kept; i < count; ++i)
        list[i] = nullptr;
    count = kept;
}

} // namespace

CVideoDevice& CVideoDevice::get()
{
    // Built on the first call and destroyed at program exit, which is when the destructor below
    // runs.
    static CVideoDevice device;
    return device;
}

CVideoDevice::CVideoDevice()
    : m_quadBatch(std::make_unique<CQuadBatch>())
    , m_compositor(std::make_unique<CFrameCompositor>(*m_quadBatch))
{
}

// At exit the user options may already be gone: the window position is stored only by an
// explicit Close.
CVideoDevice::~CVideoDevice()
{
    // Without a window, storeWindowCoords returns at once, so the Close that follows does not
    // reach CUserOptions.
    m_window.reset();
    Close();
}

void CVideoDevice::setDeskMode(bool on, int windowWidth, int windowHeight)
{
    // The values are just stored; startEngine and takeEngineParts read them during the next
    // Create, so a running device keeps its present window and target.
    m_deskMode = on;
    m_deskWidth = windowWidth;
    m_deskHeight = windowHeight;
}

bool CVideoDevice::Create(int kind, int width, int height, int depth, bool fullScreen, int reserved,
                          bool antiAlias, bool stencil, bool windowSetup, const IntRect* windowRect)
{
    (void)reserved;
    // Tears down an earlier device first, so Create can be called again. Close also empties the
    // layers, the 3D node list and the callbacks, so these have to be filled after Create.
    Close();
    keepFrameHeap();
    m_width = width;
    m_height = height;
    m_depth = depth == 0 ? 32 : depth;
    m_fullScreen = fullScreen;
    // A logical size chosen beforehand is kept; otherwise logical and device size are equal and no
    // scaling applies.
    if (m_logicalWidth == 0 || m_logicalHeight == 0)
        SetLogicalSize(width, height);

    // windowSetup goes in by reference: createEngine clears it when a window rectangle is given,
    // and the test further down then skips the caption, placing and showing in setUpWindow.
    if (kind < kDeviceEngineFirst || kind > kDeviceEngine9 || !createEngine(kind, antiAlias, stencil, windowRect, windowSetup)) {
        // A failed start also asks the engine to quit, and Close releases whatever was already
        // built.
        CEngine::get().setQuit(true);
        Close();
        return false;
    }
    // Needs the driver and m_deviceName, both set by createEngine.
    makeConsole();
    if (windowSetup)
        setUpWindow();
    if (!startDeviceThread()) {
        CEngine::get().setQuit(true);
        Close();
        return false;
    }
    m_clearRed = 75;
    m_clearGreen = 75;
    m_clearBlue = 255;
    return true;
}

bool CVideoDevice::createEngine(int kind, bool antiAlias, bool stencil, const IntRect* windowRect, bool& windowSetup)
{
    // A caller's rectangle overrides both full screen and the window setup asked for.
    if (windowRect) {
        m_fullScreen = false;
        windowSetup = false;
    }
    for (const EngineDriver& driver : kEngineDrivers) {
        // kDeviceEngineFirst tries the table from the top; another kind matches just its own
        // entry, and a kind without an entry falls through to the final false.
        if (kind != kDeviceEngineFirst && kind != driver.kind)
            continue;
        if (!driver.available)
            continue;   // Direct3D has no driver on this system
        if (startEngine(antiAlias, stencil, windowRect)) {
            m_kind = driver.kind;
            // Gives, for example, "OpenGL 32bpp", which the console line shows.
            std::snprintf(m_deviceName, sizeof m_deviceName, "%s %dbpp", driver.name, m_depth);
            takeEngineParts();
            // A physics failure fails the whole creation, although the engine is already running;
            // Create then calls Close to undo it.
            if (m_physics.m_enabled && !m_physics.create())
                return false;
            return true;
        }
    }
    return false;
}

bool CVideoDevice::startEngine(bool antiAlias, bool stencil, const IntRect* windowRect)
{
    if (!CX11Window::isDisplayAvailable())
        return false;
    limitRasteriserThreads();
    // Our own window always: borderless over the given rectangle, else a captioned one.
    IntRect rect = windowRect ? *windowRect : IntRect{0, 0, m_width, m_height};
    if (m_deskMode) {
        if (m_deskWidth <= 0 || m_deskHeight <= 0) {
            m_deskHeight = 900;
            m_deskWidth = m_deskHeight * kDeskFrameWidth / kDeskFrameHeight;
        }
        rect = {rect.left < 0 ? 0 : rect.left, rect.top < 0 ? 0 : rect.top, 0, 0};
        rect.right = rect.left + m_deskWidth;
        rect.bottom = rect.top + m_deskHeight;
    }
    m_window = std::make_unique<CX11Window>();
    if (!m_window->create(rect, windowRect != nullptr, stencil, antiAlias)) {
        m_window.reset();
        return false;
    }
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_OPENGL;
    p.WindowSize = core::dimension2du(static_cast<u32>(rect.width()), static_cast<u32>(rect.height()));
    p.Bits = static_cast<u8>(m_depth);
    p.Fullscreen = false;
    p.Stencilbuffer = stencil;
    p.Vsync = false;
    p.AntiAlias = antiAlias ? 2 : 0;
    p.HighPrecisionFPU = false;
    p.EventReceiver = &CInputs::get();
    p.WindowId = reinterpret_cast<void*>(m_window->getWindowId());
    p.IgnoreInput = true;   // the window's input comes through CX11Window::pump
    p.LoggingLevel = ELL_WARNING;
    m_irrDevice = createDeviceEx(p);
    if (m_irrDevice == nullptr) {
        m_window.reset();
        return false;
    }
    if (m_deskMode) {
        m_window->setPointerScale(static_cast<float>(m_width) / rect.width(), static_cast<float>(m_height) / rect.height());
    }
    return true;
}

void CVideoDevice::takeEngineParts()
{
    m_driver = m_irrDevice->getVideoDriver();
    m_driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
    m_driver->setTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    m_sceneManager = m_irrDevice->getSceneManager();
    m_meshManipulator = m_sceneManager->getMeshManipulator();
    m_collisionManager = m_sceneManager->getSceneCollisionManager();
    m_gui = m_irrDevice->getGUIEnvironment();
    m_camera = m_sceneManager->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
    CArchiveFileSystem::install(m_irrDevice->getFileSystem());
    if (m_deskMode)
        m_deskTarget = m_driver->addRenderTargetTexture(core::dimension2du(static_cast<u32>(m_width), static_cast<u32>(m_height)), "DeskFrame", video::ECF_A8R8G8B8);
    // The scaled desk window is drawn whole from its target every frame.
    m_compositor->open(m_driver, m_sceneManager, m_width, m_height, !m_deskMode);
}

void CVideoDevice::makeConsole()
{
    m_consoleText = std::make_unique<CText2D>("Arial", 10);
    m_consoleNode = std::make_unique<CNode2D>();
    m_consoleNode->m_xAnchor = kAnchorLeft;
    m_consoleNode->m_yAnchor = kAnchorTop;
    m_consoleNode->m_x = 0.0f;
    m_consoleNode->m_y = static_cast<float>(m_logicalHeight != m_height ? m_logicalHeight : m_height);
    // Layer 31 is drawn last of the layers, which puts the console text over the game's nodes.
    AddToLayer(m_consoleNode.get(), 31);
    PaintIntoNodeCentred(m_consoleText.get(), m_consoleNode.get(), "Video device, %s.", m_deviceName);
}

void CVideoDevice::setUpWindow()
{
    if (!m_window)
        return;
    char caption[160];
    std::snprintf(caption, sizeof caption, "%s. %s  ( %dx%d@%dbpp )", "Torbelle", "Hollowmere video device",
                  m_width, m_height, m_depth);
    m_window->setCaption(caption);
    if (!m_fullScreen) {
        const int screenW = m_window->screenWidth(), screenH = m_window->screenHeight();
        const IntRect outer = m_window->outerRect();
        // Centred by default: a window 1024 wide overall on a 1920 wide screen starts at x = 448.
        int x = (screenW - outer.width()) / 2, y = (screenH - outer.height()) / 2;
        if (const std::string* coords = CUserOptions::get().lookup("Window Coords", CUserOptions::kFile))
            std::sscanf(coords->c_str(), "%d,%d", &x, &y);
        // Keeps the top-left corner on the screen, at most 1919 on a 1920 wide one. The inner max
        // keeps the upper bound from falling below 0, which std::clamp does not allow.
        x = std::clamp(x, 0, std::max(0, screenW - 1));
        y = std::clamp(y, 0, std::max(0, screenH - 1));
        m_window->moveTo(x, y);
    }
    m_window->show();
}

void CVideoDevice::SetLogicalSize(int width, int height)
{
    m_logicalWidth = width;
    m_logicalHeight = height;
    // Without valid sizes on both sides there is no ratio to form; scaling goes off and the old
    // factors stay unused.
    if (width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0) {
        m_scaling = false;
        return;
    }
    // This pair is device size divided by logical size: a 1024 wide device with a logical width of
    // 800 gives 1.28, the factor that turns logical units into device pixels. The next pair holds
    // the inverse, 0.78125 here.
    m_scaleDeviceToLogicalX = static_cast<float>(m_width) / width;
    m_scaleDeviceToLogicalY = static_cast<float>(m_height) / height;
    m_scaleLogicalToDeviceX = static_cast<float>(width) / m_width;
    m_scaleLogicalToDeviceY = static_cast<float>(height) / m_height;
    m_scaling = width != m_width || height != m_height;
}

bool CVideoDevice::startDeviceThread()
{
    // Both flags are reset before the thread exists; a stop flag left over from an earlier Close
    // would end the new thread at once.
    m_threadRunning.store(false);
    m_threadStop.store(false);
    // Stored before the thread starts, because deviceThreadMain applies it from the inside.
    m_threadPriority = threadPriorityLevel();
    m_deviceThread = std::thread([this] { deviceThreadMain(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kThreadStartTimeoutMs);
    // Waits until the thread has set its priority and reported in. On a timeout the thread object
    // stays joinable, and the Close called by Create stops and joins it.
    while (!m_threadRunning.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > deadline) {
            logError("GEng", "Device thread did not start");
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Device thread: steps the physics world once for each frame that asks for it, and sleeps until
// a frame asks (or the thread is stopped) instead of looking every 10 ms.
void CVideoDevice::deviceThreadMain()
{
    applyThreadPriority(m_threadPriority);
    m_threadRunning.store(true, std::memory_order_release);
    while (!m_threadStop.load(std::memory_order_acquire)) {
        if (m_physics.m_enabled && m_physics.m_stepPending.load(std::memory_order_acquire)) {
            m_physics.Step();
            continue;
        }
        std::unique_lock lock(m_deviceMutex);
        m_deviceWake.wait(lock, [this] { return m_deviceCalled || m_threadStop.load(std::memory_order_acquire); });
        m_deviceCalled = false;
    }
    m_threadRunning.store(false, std::memory_order_release);
}

void CVideoDevice::callDeviceThread()
{
    {
        std::lock_guard lock(m_deviceMutex);
        m_deviceCalled = true;
    }
    m_deviceWake.notify_one();
}

void CVideoDevice::stopDeviceThread()
{
    if (!m_deviceThread.joinable())
        return;
    m_threadStop.store(true, std::memory_order_release);
    callDeviceThread();
    m_deviceThread.join();
    m_threadRunning.store(false);
}

bool CVideoDevice::ToggleBeforeFrame(FrameCallback callback) { return toggle(m_beforeFrame, m_beforeFrameCount, callback); }
bool CVideoDevice::ToggleAfterFrame(FrameCallback callback) { return toggle(m_afterFrame, m_afterFrameCount, callback); }

bool CVideoDevice::BeginFrame()
{
    if (m_frameOpen)
        return false;
    m_frameRendered = false;
    if (m_irrDevice == nullptr)
        return false;
    m_frameOpen = true;
    if (m_window)
        m_window->pump(m_irrDevice);
    if (!m_irrDevice->run()) {
        CEngine::get().setQuit(true);
        m_frameOpen = false;
        return false;
    }
    if (m_window && m_window->takeExposed())
        m_compositor->invalidate();
    // Kept pictures are cleared only where a frame draws again.
    const bool whole = !m_compositor->isPartialFrame();
    const video::SColor clear(255, m_clearRed, m_clearGreen, m_clearBlue);
    m_driver->beginScene(whole, whole, clear);
    if (m_deskTarget)
        m_driver->setRenderTarget(m_deskTarget, true, true, clear);
    return true;
}

void CVideoDevice::blink2D(CNode2D* node, std::int64_t nowMicros)
{
    if (blinkDue(node->m_blinkPeriod, node->m_nextBlink, nowMicros))
        node->m_visible = !node->m_visible;
}

void CVideoDevice::run3DNodes(std::int64_t nowMicros)
{
    // Blinking and physics positions are settled for the whole list first, so the frame functions
    // below see this frame's state.
    for (std::size_t i = 0; i < m_nodes3D.size(); ++i) {
        CNode3D* node = m_nodes3D[i];
        if (blinkDue(node->m_blinkPeriod, node->m_nextBlink, nowMicros))
            node->Show(!node->IsVisible());
        if (m_physics.m_enabled && node->m_physics)
            m_physics.copyToNode(node->m_physics, node);
    }
    for (std::size_t i = 0; i < m_nodes3D.size();) {
        CNode3D* node = m_nodes3D[i];
        // The list is checked again after the call and before node is touched, since the function
        // may have destroyed it. A function that returns false is cleared and not called again.
        if (node->m_frameFunction && !node->m_frameFunction(node, 0) && i < m_nodes3D.size() && m_nodes3D[i] == node)
            node->m_frameFunction = nullptr;
        // A frame function may destroy its node, which takes it out of the list.
        if (i < m_nodes3D.size() && m_nodes3D[i] == node)
            ++i;
    }
}

void CVideoDevice::gatherLayerPass(Layer& layer, bool over3D, std::int64_t nowMicros)
{
    for (std::size_t i = 0; i < layer.size(); ++i) {
        CNode2D* node = layer[i];
        if (!over3D)
            blink2D(node, nowMicros);
        if (node->m_over3D == over3D && node->Draw(this))
            ++m_drawnNodes;
    }
}

void CVideoDevice::gatherWholeLayer(Layer& layer)
{
    for (std::size_t i = 0; i < layer.size(); ++i)
        if (layer[i]->Draw(this))
            ++m_drawnNodes;
}

void CVideoDevice::addQuad(video::ITexture* texture, std::uint64_t pictureVersion, const video::S3DVertex (&corners)[4],
                           bool mayBeOpaque)
{
    m_compositor->addQuad(texture, pictureVersion, corners, mayBeOpaque);
}

bool CVideoDevice::setRedrawCheck(bool on)
{
    return m_compositor->setRedrawCheck(on) && (!on || m_compositor->isPartialFrame());
}

int CVideoDevice::getCheckedFrames() const { return m_compositor->getCheckedFrames(); }
int CVideoDevice::getMismatchedFrames() const { return m_compositor->getMismatchedFrames(); }

void CVideoDevice::drawHeldStage(const video::ITexture* picture) const
{
    m_compositor->drawHeldStage(picture);
}

void CVideoDevice::runLayerFunctions(Layer& layer)
{
    // Same scheme as in run3DNodes: the slot is compared with node before node is used, and i
    // advances only if the node is still there.
    for (std::size_t i = 0; i < layer.size();) {
        CNode2D* node = layer[i];
        if (node->m_frameFunction && !node->m_frameFunction(node) && i < layer.size() && layer[i] == node)
            node->m_frameFunction = nullptr;
        if (i < layer.size() && layer[i] == node)
            ++i;
    }
}

// Each stage is gathered (blinks and node positions as the layer order reaches them), then drawn
// where it changed; the per-frame functions between the stages see the frame as far as it is
// drawn, as they would if every node drew at once. The first stage is drawn once layer 30 is
// gathered, or earlier when a per-frame function reaches what it shows (drawHeldStage).
bool CVideoDevice::RenderFrame()
{
    if (m_frameRendered || !m_frameOpen || CEngine::get().isQuitting() || m_driver == nullptr)
        return false;
    m_frameRendered = true;
    m_frameOpen = false;
    m_drawnNodes = 0;

    runCallbacks(m_beforeFrame, m_beforeFrameCount);
    run3DNodes(CClock::nowMicros());

    const std::int64_t now = CClock::nowMicros();
    const int activeIndex = std::clamp(m_activeLayer, 0, 29);
    const bool gui = !m_gui->getRootGUIElement()->getChildren().empty();
    if (gui || m_guiShown)   // the engine's GUI draws over everything: such frames are whole
        m_compositor->invalidate();
    m_guiShown = gui;
    m_compositor->beginFrame(video::SColor(255, m_clearRed, m_clearGreen, m_clearBlue).color, activeIndex, m_frameCounter);

    Layer& active = m_layers[activeIndex];
    m_compositor->beginStage(0);
    gatherLayerPass(active, false, now);
    m_compositor->addScene();
    gatherLayerPass(active, true, now);
    m_compositor->holdStage();
    runLayerFunctions(active);

    Layer& top = m_layers[30];
    m_compositor->beginStage(1);
    gatherWholeLayer(top);
    m_compositor->drawStage();
    for (std::size_t i = 0; i < top.size(); ++i)
        blink2D(top[i], now);
    runLayerFunctions(top);
    Layer& console = m_layers[31];
    m_compositor->beginStage(2);
    gatherWholeLayer(console);
    m_compositor->drawStage();
    runLayerFunctions(console);

    if (gui)
        m_gui->drawAll();
    runCallbacks(m_afterFrame, m_afterFrameCount);
    updateListener();

    if (!present())
        return false;
    pace();
    waitForPhysicsStep();
    return true;
}

// A frame drawn into the kept pictures shows its changed parts; one drawn whole is swapped.
bool CVideoDevice::present()
{
    const bool partial = m_compositor->isPartialFrame();
    if (!partial)
        endDeskTarget();
    if (m_captureFrames)
        readBackBuffer();
    bool presented = true;
    if (partial)
        m_compositor->presentPartial();
    else
        presented = m_driver->endScene();
    m_compositor->endFrame();
    return presented;
}

void CVideoDevice::endDeskTarget()
{
    if (m_deskTarget == nullptr)
        return;
    // A null target directs drawing back to the window, cleared to black.
    m_driver->setRenderTarget(nullptr, true, true, video::SColor(255, 0, 0, 0));
    const core::dimension2du& window = m_driver->getScreenSize();
    const core::rect<s32> dst(0, 0, static_cast<s32>(window.Width), static_cast<s32>(window.Height));
    const core::rect<s32> src(0, 0, m_width, m_height);
    video::SMaterial& m2d = m_driver->getMaterial2D();
    // The frame and the window usually differ in size, for example 1024x1536 into 600x900, so the
    // picture is filtered as it is scaled.
    m2d.TextureLayer[0].BilinearFilter = true;
    m_driver->enableMaterial2D(true);
    m_driver->draw2DImage(m_deskTarget, dst, src);
    m_driver->enableMaterial2D(false);
}

void CVideoDevice::updateListener()
{
    ListenerHook hook = getListenerHook();
    if (hook == nullptr || m_sceneManager == nullptr)
        return;
    scene::ICameraSceneNode* camera = m_sceneManager->getActiveCamera();
    if (camera == nullptr)
        return;
    const core::vector3df p = camera->getAbsolutePosition();
    // The hook hears of a move only when a coordinate changed by more than a millionth, so a
    // resting camera causes no calls.
    if (std::fabs(p.X - m_lastListener[0]) > 1e-6f || std::fabs(p.Y - m_lastListener[1]) > 1e-6f
        || std::fabs(p.Z - m_lastListener[2]) > 1e-6f) {
        m_lastListener[0] = p.X;
        m_lastListener[1] = p.Y;
        m_lastListener[2] = p.Z;
        hook(p.X, p.Y, p.Z);
    }
}

// Waits for the frame's time in one sleep, ending where a loop of 1 ms sleeps begun now would:
// on the first whole millisecond of the wait at or past the deadline. The period runs from the
// end of the last wait. A manual clock (tests) never waits: the test moves time itself.
void CVideoDevice::pace()
{
    ++m_frameCounter;
    if (m_physics.m_enabled) {
        m_physics.m_stepPending.store(true, std::memory_order_release);
        callDeviceThread();
    }
    std::int64_t now = CClock::nowMicros();
    if (m_frameRate != 0 && m_pacing && !CClock::isManual() && now < m_nextFrameMicros) {
        const std::int64_t steps = (m_nextFrameMicros - now + kPollMicros - 1) / kPollMicros;
        CClock::sleepUntilMicros(now + steps * kPollMicros);
        now = CClock::nowMicros();
    }
    if (now >= m_nextSecondMicros) {
        m_framesLastSecond = m_framesThisSecond;
        m_highestFramesPerSecond = std::max(m_highestFramesPerSecond, m_framesLastSecond);
        m_framesThisSecond = 0;
        if (m_consoleNode && m_consoleText)
            PaintIntoNodeCentred(m_consoleText.get(), m_consoleNode.get(), ".");
        m_nextSecondMicros = now + kMicrosPerSecond;
    }
    ++m_framesThisSecond;
    if (m_frameRate != 0)
        m_nextFrameMicros = now + kMicrosPerSecond / m_frameRate;
}

void CVideoDevice::waitForPhysicsStep()
{
    if (!m_physics.m_enabled)
        return;
    // With no device thread to answer the request, the step runs here and waiting would have no
    // end in sight.
    if (!m_threadRunning.load(std::memory_order_acquire)) {
        m_physics.Step();
        return;
    }
    m_physics.waitForStep();
}

bool CVideoDevice::saveScreenshot(const std::string& path)
{
    // Writes the last frame stored by readBackBuffer, so m_captureFrames must have been on while a
    // frame was rendered.
    if (m_driver == nullptr || m_captured.empty())
        return false;
    // With the first false Irrlicht copies the pixels, so m_captured stays ours and the image can
    // be dropped on its own.
    video::IImage* image = m_driver->createImageFromData(
        video::ECF_A8R8G8B8, core::dimension2du(static_cast<u32>(m_capturedWidth), static_cast<u32>(m_capturedHeight)),
        m_captured.data(), false, false);
    if (image == nullptr)
        return false;
    const bool written = m_driver->writeImageToFile(image, path.c_str());
    image->drop();
    if (!written)
        logError("GEng", "Cannot write the screenshot %s", path.c_str());
    return written;
}

bool CVideoDevice::captureFrame(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    // Hands out a copy of the last captured frame and takes no new one; without a capture the
    // outputs are left untouched.
    if (m_captured.empty())
        return false;
    pixels = m_captured;
    width = m_capturedWidth;
    height = m_capturedHeight;
    return true;
}

// The back buffer holds the finished frame until the swap; the front buffer of a software
// renderer need not.
void CVideoDevice::readBackBuffer()
{
    const core::dimension2du& size = m_driver->getScreenSize();
    m_capturedWidth = static_cast<int>(size.Width);
    m_capturedHeight = static_cast<int>(size.Height);
    m_captured.resize(static_cast<std::size_t>(m_capturedWidth) * m_capturedHeight);
    std::vector<std::uint32_t> rows(m_captured.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // On a little-endian machine BGRA bytes read as 0xAARRGGBB integers, the layout of
    // ECF_A8R8G8B8 that saveScreenshot declares.
    glReadPixels(0, 0, m_capturedWidth, m_capturedHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL delivers the bottom row first, so the rows are turned over: at a height of 600, row 0
    // comes from row 599. Alpha is forced to opaque, whatever the buffer holds there.
    for (int y = 0; y < m_capturedHeight; ++y)
        for (int x = 0; x < m_capturedWidth; ++x)
            m_captured[static_cast<std::size_t>(y) * m_capturedWidth + x] =
                rows[static_cast<std::size_t>(m_capturedHeight - 1 - y) * m_capturedWidth + x] | 0xFF000000u;
}

void CVideoDevice::storeWindowCoords()
{
    if (!m_window || m_fullScreen)
        return;
    const IntRect outer = m_window->outerRect();
    // A corner off the screen is not stored, and the earlier setting remains. The format matches
    // what setUpWindow reads.
    if (outer.left >= 0 && outer.left < m_window->screenWidth() && outer.top >= 0 && outer.top < m_window->screenHeight())
        CUserOptions::get().set("Window Coords", "%d,%d", outer.left, outer.top);
}

void CVideoDevice::Close()
{
    storeWindowCoords();
    stopDeviceThread();
    m_quadBatch->discard();
    m_compositor->close();
    m_nodes3D.clear();
    for (Layer& layer : m_layers)
        layer.clear();
    // The console's picture belongs to the engine: release it while the driver exists.
    m_consoleNode.reset();
    m_consoleText.reset();
    DestroyLights();
    m_physics.destroy();
    forgetColourKeyedTextures();
    if (m_irrDevice) {
        m_irrDevice->closeDevice();
        m_irrDevice->run();
        m_irrDevice->drop();
    }
    m_irrDevice = nullptr;
    m_driver = nullptr;
    m_sceneManager = nullptr;
    m_gui = nullptr;
    m_meshManipulator = nullptr;
    m_collisionManager = nullptr;
    m_camera = nullptr;
    m_deskTarget = nullptr;
    m_window.reset();
    for (int i = 0; i < kCallbackCapacity; ++i) {
        m_beforeFrame[i] = nullptr;
        m_afterFrame[i] = nullptr;
    }
    m_beforeFrameCount = 0;
    m_afterFrameCount = 0;
    m_kind = 0;
    m_deviceName[0] = '\0';
    m_frameOpen = false;
    m_frameRendered = false;
}

bool AddToLayer(CNode2D* node, int layer)
{
    CVideoDevice& device = CVideoDevice::get();
    if (layer >= CVideoDevice::kLayerCount)
        return false;
    // Layers from 0 up name one layer; a negative number means all of them.
    if (layer >= 0)
        return device.layer(layer).add(node);
    bool added = false;
    for (int i = 0; i < CVideoDevice::kLayerCount; ++i)
        added = device.layer(i).add(node) || added;
    return added;
}

void RemoveFromLayer(CNode2D* node, int layer)
{
    CVideoDevice& device = CVideoDevice::get();
    if (layer >= CVideoDevice::kLayerCount)
        return;
    // As in AddToLayer, a negative number reaches all layers.
    if (layer >= 0) {
        device.layer(layer).remove(node);
        return;
    }
    for (int i = 0; i < CVideoDevice::kLayerCount; ++i)
        device.layer(i).remove(node);
}

void RemoveFromLayerAt(int layer, int index)
{
    // Here a negative layer is refused, since an index makes sense within a single list only.
    if (layer < 0 || layer >= CVideoDevice::kLayerCount)
        return;
    CVideoDevice::Layer& list = CVideoDevice::get().layer(layer);
    if (list.size() == 0)
        return;
    // Two index values have a special meaning: 2049 is the first node and 2050 the last, so 2050
    // in a list of five removes index 4.
    if (index == 2049)
        index = 0;
    else if (index == 2050)
        index = static_cast<int>(list.size()) - 1;
    if (index >= 0)
        list.removeAt(static_cast<std::size_t>(index));
}
