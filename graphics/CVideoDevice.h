// The video device: window, Irrlicht back end, drawing layers, callbacks and the paced frame.
#pragma once

#include "graphics/CPhysicsWorld.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/NodeList.h"

#include <irrlicht/S3DVertex.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace video { class IVideoDriver; class ITexture; }
namespace scene { class ISceneManager; class IMeshManipulator; class ISceneCollisionManager; class ICameraSceneNode; }
namespace gui { class IGUIEnvironment; }
}

class CFrameCompositor;
class CNode2D;
class CNode3D;
class CQuadBatch;
class CText2D;
class CX11Window;

/// Back ends by number; kinds 5 to 9 draw through the 3D engine.
enum DeviceKind : std::int32_t {
    kDeviceDirectDrawNewest = 1,
    kDeviceDirectDraw2 = 2,
    kDeviceDirectDraw7 = 3,
    kDeviceEngineFirst = 4,
    kDeviceDirect3D9 = 5,
    kDeviceDirect3D8 = 6,
    kDeviceOpenGL = 7,
    kDeviceEngine8 = 8,
    kDeviceEngine9 = 9,
    kDeviceAutomatic = 10,
};

class CVideoDevice {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kLayerCapacity = 2047;
    static constexpr int kCallbackCapacity = 64;
    static constexpr int kDefaultFrameRate = 25;
    static constexpr int kDeviceNameBytes = 64;
    using Layer = NodeList<CNode2D, kLayerCapacity>;
    using NodeList3D = NodeList<CNode3D, kLayerCapacity>;
    using FrameCallback = bool (*)();

    /// The one process-wide device (exists before Create; holds no window until then).
    static CVideoDevice& get();
    ~CVideoDevice();

    /// Creates the back end of the given kind; any failure sets the quit flag and returns false.
    bool Create(int kind, int width, int height, int depth, bool fullScreen, int reserved,
                bool antiAlias, bool stencil, bool windowSetup, const IntRect* windowRect);
    void SetLogicalSize(int width, int height);
    /// Opens a frame: pumps window events and begins the engine's scene. False when a frame is
    /// open already or the window was closed (which sets the quit flag).
    bool BeginFrame();
    /// Draws the layers and the 3D scene, presents, paces and steps the physics.
    bool RenderFrame();
    /// Stores the window position, stops the device thread, empties every list, drops the engine.
    void Close();

    /// Adds the callback when absent (true) or removes it (false).
    bool ToggleBeforeFrame(FrameCallback callback);
    bool ToggleAfterFrame(FrameCallback callback);

    Layer& layer(int index) { return m_layers[index]; }
    NodeList3D& nodes3D() { return m_nodes3D; }

    /// A frame of 1024 x 1536 logical pixels shown scaled into a smaller window (development
    /// machines); set before Create. Off by default.
    void setDeskMode(bool on, int windowWidth = 0, int windowHeight = 0);
    bool isDeskMode() const { return m_deskMode; }
    /// Pacing to the frame rate; off measures the unpaced rate (benchmarks).
    void setPacing(bool on) { m_pacing = on; }
    /// Writes the last presented frame to an image file (the engine's screenshot).
    bool saveScreenshot(const std::string& path);
    /// Keeps a copy of each frame as drawn, read back just before it is presented (tests).
    void setFrameCapture(bool on) { m_captureFrames = on; }
    /// The last captured frame as ARGB pixels, row by row from the top.
    bool captureFrame(std::vector<std::uint32_t>& pixels, int& width, int& height);

    bool isCreated() const { return m_irrDevice != nullptr; }
    /// True for kinds 5 to 9.
    bool isEngineKind() const { return m_kind >= kDeviceDirect3D9 && m_kind <= kDeviceEngine9; }
    int getKind() const { return m_kind; }
    const char* getDeviceName() const { return m_deviceName; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getDepth() const { return m_depth; }
    bool isFullScreen() const { return m_fullScreen; }
    int getLogicalWidth() const { return m_logicalWidth; }
    int getLogicalHeight() const { return m_logicalHeight; }
    int getFrameRate() const { return m_frameRate; }
    void setFrameRate(int framesPerSecond) { m_frameRate = framesPerSecond; }
    std::uint32_t getFrameCount() const { return m_frameCounter; }
    int getFramesLastSecond() const { return m_framesLastSecond; }
    int getHighestFramesPerSecond() const { return m_highestFramesPerSecond; }
    int getDrawnNodeCount() const { return m_drawnNodes; }
    bool isFrameOpen() const { return m_frameOpen; }
    CX11Window* getWindow() const { return m_window.get(); }

    // The engine's objects. Reaching one draws a held first stage first (drawHeldStage), so
    // whatever is done with it comes after that stage's drawing, as in a frame drawn at once.
    irr::IrrlichtDevice* getIrrDevice() const { drawHeldStage(); return m_irrDevice; }
    irr::video::IVideoDriver* getDriver() const { drawHeldStage(); return m_driver; }
    irr::scene::ISceneManager* getSceneManager() const { drawHeldStage(); return m_sceneManager; }
    irr::gui::IGUIEnvironment* getGui() const { drawHeldStage(); return m_gui; }
    irr::scene::IMeshManipulator* getMeshManipulator() const { drawHeldStage(); return m_meshManipulator; }
    irr::scene::ISceneCollisionManager* getCollisionManager() const { drawHeldStage(); return m_collisionManager; }
    irr::scene::ICameraSceneNode* getCamera() const { drawHeldStage(); return m_camera; }
    /// The driver, leaving a held stage held: for gathering a frame's quads, and for picture
    /// changes that draw it themselves when it shows the picture.
    irr::video::IVideoDriver* getDriverAsIs() const { return m_driver; }
    /// The first stage (active layer and 3D scene) waits, once gathered, until layer 30 is
    /// gathered, so that it is drawn only where layer 30's opaque pictures leave it visible.
    /// Whatever changes or reads what it shows before then (the 3D engine's objects, a picture
    /// it draws) calls this first: it draws the held stage as it was gathered. With a picture,
    /// only when the held stage draws that picture.
    void drawHeldStage(const irr::video::ITexture* picture = nullptr) const;
    CPhysicsWorld& physics() { return m_physics; }
    /// Where the compositor batches the quads it draws.
    CQuadBatch& quadBatch() { return *m_quadBatch; }
    /// An image node's quad, gathered into the frame's stage being drawn; mayBeOpaque when its
    /// picture is a loaded one, which never changes.
    void addQuad(irr::video::ITexture* texture, std::uint64_t pictureVersion, const irr::video::S3DVertex (&corners)[4],
                 bool mayBeOpaque);
    /// Tests: each frame drawn in parts is drawn whole as well and compared byte for byte.
    /// False when frames are drawn whole anyway (no kept pictures) or the check cannot run.
    bool setRedrawCheck(bool on);
    /// Frames compared since the check was set, and those whose two pictures differed.
    int getCheckedFrames() const;
    int getMismatchedFrames() const;

    // Plain fields the game writes.
    int m_activeLayer = 1;                   // 0 to 29; layers 30 and 31 are drawn every frame
    std::uint8_t m_clearRed = 75, m_clearGreen = 75, m_clearBlue = 255;
    float m_scaleDeviceToLogicalX = 1.0f, m_scaleDeviceToLogicalY = 1.0f;
    float m_scaleLogicalToDeviceX = 1.0f, m_scaleLogicalToDeviceY = 1.0f;
    bool m_scaling = false;

private:
    CVideoDevice();
    bool createEngine(int kind, bool antiAlias, bool stencil, const IntRect* windowRect, bool& windowSetup);
    bool startEngine(bool antiAlias, bool stencil, const IntRect* windowRect);
    void takeEngineParts();
    void setUpWindow();
    bool startDeviceThread();
    void stopDeviceThread();
    void deviceThreadMain();
    /// Wakes the device thread: a physics step is pending, or it is to stop.
    void callDeviceThread();
    void makeConsole();
    void gatherLayerPass(Layer& layer, bool over3D, std::int64_t nowMicros);
    /// Gathers every node of layer 30 or 31, whatever its over-3D flag.
    void gatherWholeLayer(Layer& layer);
    bool present();
    void blink2D(CNode2D* node, std::int64_t nowMicros);
    void run3DNodes(std::int64_t nowMicros);
    void runLayerFunctions(Layer& layer);
    void updateListener();
    void pace();
    void waitForPhysicsStep();
    void endDeskTarget();
    void storeWindowCoords();

    int m_kind = 0;
    int m_width = 0, m_height = 0, m_depth = 32;
    bool m_fullScreen = false;
    char m_deviceName[kDeviceNameBytes] = {};
    int m_logicalWidth = 0, m_logicalHeight = 0;

    Layer m_layers[kLayerCount];
    NodeList3D m_nodes3D;
    FrameCallback m_beforeFrame[kCallbackCapacity] = {};
    int m_beforeFrameCount = 0;
    FrameCallback m_afterFrame[kCallbackCapacity] = {};
    int m_afterFrameCount = 0;

    bool m_frameOpen = false;
    bool m_frameRendered = false;
    std::uint32_t m_frameCounter = 0;
    int m_frameRate = kDefaultFrameRate;
    bool m_pacing = true;
    std::int64_t m_nextFrameMicros = 0;
    std::int64_t m_nextSecondMicros = 0;
    int m_framesThisSecond = 0;
    int m_framesLastSecond = 0;
    int m_highestFramesPerSecond = 0;
    int m_drawnNodes = 0;
    float m_lastListener[3] = {1e30f, 1e30f, 1e30f};

    irr::IrrlichtDevice* m_irrDevice = nullptr;
    irr::video::IVideoDriver* m_driver = nullptr;
    irr::scene::ISceneManager* m_sceneManager = nullptr;
    irr::gui::IGUIEnvironment* m_gui = nullptr;
    irr::scene::IMeshManipulator* m_meshManipulator = nullptr;
    irr::scene::ISceneCollisionManager* m_collisionManager = nullptr;
    irr::scene::ICameraSceneNode* m_camera = nullptr;
    std::unique_ptr<CX11Window> m_window;

    void readBackBuffer();

    bool m_captureFrames = false;
    std::vector<std::uint32_t> m_captured;
    int m_capturedWidth = 0, m_capturedHeight = 0;

    bool m_deskMode = false;
    int m_deskWidth = 0, m_deskHeight = 0;
    irr::video::ITexture* m_deskTarget = nullptr;

    std::unique_ptr<CQuadBatch> m_quadBatch;
    std::unique_ptr<CFrameCompositor> m_compositor;
    bool m_guiShown = false;   // the last frame drew GUI elements over the stages
    CPhysicsWorld m_physics;
    // Device thread: steps the physics world once per frame; flags written as named.
    std::thread m_deviceThread;
    std::atomic<bool> m_threadRunning{false};   // written by the device thread
    std::atomic<bool> m_threadStop{false};      // written by the main thread
    std::mutex m_deviceMutex;                   // guards m_deviceCalled
    std::condition_variable m_deviceWake;
    bool m_deviceCalled = false;                // set by the main thread, cleared by the device thread
    int m_threadPriority = 0;                   // read once by the device thread at its start

    std::unique_ptr<CText2D> m_consoleText;
    std::unique_ptr<CNode2D> m_consoleNode;
};

/// Adds node to layer (all 32 when layer < 0); true when added anywhere.
bool AddToLayer(CNode2D* node, int layer);
/// Removes node from layer (all when layer < 0).
void RemoveFromLayer(CNode2D* node, int layer);
/// Removes the entry at index from layer; 2049 addresses the first entry and 2050 the last.
void RemoveFromLayerAt(int layer, int index);
