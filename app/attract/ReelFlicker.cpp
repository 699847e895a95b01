// The reels' flicker in attract.
#include "app/attract/ReelFlicker.h"

#include "engine/CEngine.h"

namespace {

constexpr float kFirstFlickerSeconds = 2.0f;
constexpr float kToggleSeconds = 0.5f;
constexpr float kPauseBaseSeconds = 2.0f;
constexpr float kPauseSpreadSeconds = 2.0f;   // drawn to 1/1000 s
constexpr int kFewestToggles = 4;             // one more toggle comes than this count
constexpr int kToggleSpread = 4;

} // namespace

ReelFlicker::ReelFlicker(SetLit setLit)
    : m_setLit(setLit)
{
}

void ReelFlicker::start()
{
    m_setLit(false);
    m_timer.start(kFirstFlickerSeconds);
    m_running = false;
    m_lit = false;
}

void ReelFlicker::step()
{
    if (!m_timer.expired())
        return;
    if (m_running) {
        toggle();
        return;
    }
    // The timer stays expired, so the first toggle comes at the next frame.
    m_running = true;
    m_toggles = static_cast<int>(random(kToggleSpread)) + kFewestToggles;
}

void ReelFlicker::toggle()
{
    m_lit = !m_lit;
    m_setLit(m_lit);
    if (--m_toggles >= 0) {
        m_timer.start(kToggleSeconds);
        return;
    }
    m_running = false;
    m_setLit(false);
    m_timer.start(randomReal(kPauseSpreadSeconds) + kPauseBaseSeconds);
}
