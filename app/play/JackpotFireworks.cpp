// The fireworks run as an after-frame callback of the video device, so they outlast the win
// state when the tune does.
#include "app/play/JackpotFireworks.h"

#include "app/scene/GameLocators.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

#include <array>

namespace {

constexpr int kStarsPerBurst = 16;
constexpr float kStarSize = 0.5f;
constexpr int kMaxBursts = 6;
constexpr int kBangs = 5;   // the first five "Sound#BombExplode" variants

struct Fireworks {
    bool running = false;
    CAudio* tune = nullptr;
    std::array<CAudio*, kBangs> bangs{};
    int lastBang = -1;
    std::array<double, kMaxBursts> burstEnds{};   // clock seconds when each burst's stars are gone
};

// The device's after-frame callbacks take no argument, so the fireworks keep their own state
// here (main thread).
Fireworks g_fireworks;

int burstsAlive(double now)
{
    int alive = 0;
    for (double end : g_fireworks.burstEnds)
        alive += end > now ? 1 : 0;
    return alive;
}

void bang()
{
    int pick = static_cast<int>(random(kBangs));
    if (pick == g_fireworks.lastBang)
        pick = (pick + 1 + static_cast<int>(random(kBangs - 1))) % kBangs;   // never the same twice
    g_fireworks.lastBang = pick;
    playSound(g_fireworks.bangs[static_cast<std::size_t>(pick)]);
}

void burst(double now)
{
    const CVideoDevice& device = CVideoDevice::get();
    const int x = static_cast<int>(random(static_cast<std::uint32_t>(device.getLogicalWidth())));
    const int y = static_cast<int>(random(static_cast<std::uint32_t>(device.getLogicalHeight())));
    const float speed = 16.0f + static_cast<float>(random(16));
    const float lifetime = starBurst(GameLocators::kStar, kStarsPerBurst, x, y, speed, false, kStarSize);
    for (double& end : g_fireworks.burstEnds) {
        if (end <= now) {
            end = now + lifetime;
            break;
        }
    }
    bang();
}

// One frame of fireworks: a burst on one frame in four while fewer than six are in the air.
bool fireworksFrame()
{
    if (!isSoundPlaying(g_fireworks.tune)) {
        g_fireworks.running = false;
        return false;
    }
    const double now = CClock::nowSeconds();
    if (random(4) == 0 && burstsAlive(now) < kMaxBursts)
        burst(now);
    return true;
}

} // namespace

void startJackpotFireworks()
{
    if (g_fireworks.running)
        return;
    g_fireworks = Fireworks{};
    g_fireworks.tune = findSound("Sound#JackpotReelWin");
    for (int i = 0; i < kBangs; ++i)
        g_fireworks.bangs[static_cast<std::size_t>(i)] = findSound("Sound#BombExplode", i);
    g_fireworks.running = CVideoDevice::get().ToggleAfterFrame(fireworksFrame);
}
