// Playing sounds and showing clips for the people who make the game's media.
#include "MediaPlayer.h"

#include "SourceDiagnosis.h"

#include "audio/AudioDevice.h"
#include "audio/CAudio.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "media/MediaKind.h"
#include "video/CVideoClip.h"
#include "video/FrameCopy.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Plays a sound through CAudio, or steps a clip at a fixed rate and paints its pictures into an
// X11 window. playMedia installs the interrupt handler and chooses the branch; both branches open
// the shared AudioDevice first and close it last, after the sound or clip that uses it. In
// showClip one pixel vector links the parts: copyFrame writes into it and ClipWindow paints
// straight from it. Ctrl+C only sets a flag that both loops poll, so the normal clean-up still
// runs.
constexpr int kFramesPerSecond = 25;
// Written by the signal handler and read by the playing loops, hence atomic.
std::atomic<bool> s_interrupted{false};

// A handler may do very little, so it just raises the flag and leaves stopping to the loops.
void onInterrupt(int) { s_interrupted.store(true); }

// Prints the reason itself; playSound gives up on false, while showClip carries on in silence.
bool openAudio()
{
    if (AudioDevice::get().open(static_cast<int>(AudioDeviceKind::Buffers)))
        return true;
    std::fprintf(stderr, "torbelle-media: no sound output: %s\n", CEngine::get().getLastErrorLine().c_str());
    return false;
}

bool playSound(const char* locator, const char* password)
{
    if (!openAudio())
        return false;
    CAudio sound;
    if (!sound.open(locator, password)) {
        reportUnopened("sound", locator, password);
        AudioDevice::get().close();
        return false;
    }
    sound.play();
    // Playback goes on elsewhere while this thread only waits, so the end of the sound or an
    // interrupt is noticed after about 20 ms.
    while (sound.isPlaying() && !s_interrupted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sound is stopped and released while the device is still open.
    sound.stop();
    sound.release();
    AudioDevice::get().close();
    return true;
}

// A plain X11 window showing 32-bit pictures.
class ClipWindow {
public:
    // Copes with a half-finished open(): each member is tested, so a window without an image or
    // without a display is cleared up too. Closing the display also removes the window.
    ~ClipWindow()
    {
        if (m_image != nullptr) {
            m_image->data = nullptr;   // the pixels belong to the caller
            // XDestroyImage would free the pixel memory along with the image, so the pointer had
            // to be cleared first.
            XDestroyImage(m_image);
        }
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }

    // The image keeps a pointer into pixels instead of a copy, so the vector must outlive this
    // object and must not be resized. On false, show() and pollEvents() must not be called.
    bool open(int width, int height, std::vector<std::uint8_t>& pixels, const char* title)
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            std::fprintf(stderr, "torbelle-media: cannot open the X display (is DISPLAY set?)\n");
            return false;
        }
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, BlackPixel(m_display, screen));
        XStoreName(m_display, m_window, title);
        XSelectInput(m_display, m_window, KeyPressMask | ExposureMask);
        // With this protocol registered, the close button arrives as a ClientMessage that
        // pollEvents() can see; otherwise the window manager would cut the connection.
        m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);
        XMapWindow(m_display, m_window);
        // Depth 24 with 32-bit units matches the buffer: four bytes a pixel and width * 4 bytes a
        // row.
        m_image = XCreateImage(m_display, DefaultVisual(m_display, screen), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, width * 4);
        m_width = width;
        m_height = height;
        return m_image != nullptr;
    }

    void show()
    {
        XPutImage(m_display, m_window, DefaultGC(m_display, DefaultScreen(m_display)), m_image, 0, 0, 0, 0,
                  static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
        // Xlib queues requests, so the picture is pushed out at once.
        XFlush(m_display);
    }

    /// False once the window was closed or a key pressed.
    bool pollEvents()
    {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending.
        // Other events, such as Expose, are taken off and dropped.
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress)
                return false;
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
                return false;
        }
        return true;
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_deleteWindow = 0;
    XImage* m_image = nullptr;
    int m_width = 0;
    int m_height = 0;
};

bool showClip(const char* locator, const char* password)
{
    openAudio();   // a clip without sound output still shows
    CVideoClip clip;
    if (!clip.Open(locator, true, password)) {
        reportUnopened("clip", locator, password);
        AudioDevice::get().close();
        return false;
    }
    // Declared before the window, so it is destroyed after it. The cast makes the product size_t,
    // not int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(clip.getWidth()) * clip.getHeight() * 4, 0);
    const FrameTarget target{ pixels.data(), clip.getWidth() * 4, clip.getWidth(), clip.getHeight() };
    ClipWindow window;
    const bool shown = window.open(clip.getWidth(), clip.getHeight(), pixels, locator);
    if (shown) {
        clip.Play();
        auto next = std::chrono::steady_clock::now();
        while (!clip.isFinished() && !s_interrupted.load() && window.pollEvents()) {
            clip.Step();
            if (copyFrame(clip, target))
                window.show();
            // Deadlines advance by 40000 microseconds from a fixed start, so decoding time does
            // not add up as drift. After a slow frame sleep_until returns at once and the loop
            // catches up.
            next += std::chrono::microseconds(1000000 / kFramesPerSecond);
            std::this_thread::sleep_until(next);
        }
    }
    clip.Close();
    AudioDevice::get().close();
    // True once the window opened, even if the user ended the clip early.
    return shown;
}

} // namespace

bool playMedia(const char* locator, const char* password)
{
    std::signal(SIGINT, onInterrupt);
    switch (MediaKindOf(locator)) {
    case MediaKind::Audio:
        return playSound(locator, password);
    case MediaKind::Video:
        return showClip(locator, password);
    default:
        std::fprintf(stderr, "torbelle-media: %s is neither a sound nor a clip\n", locator);
        return false;
    }
}
