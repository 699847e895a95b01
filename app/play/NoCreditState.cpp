// What the player sees with too little money: the play lamps go out; attract follows after 2 s.
#include "app/play/NoCreditState.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayMachine.h"

namespace {

constexpr float kLeaveSeconds = 2.0f;

} // namespace

void NoCreditState::enter()
{
    m_started = false;
}

PlayState NoCreditState::step()
{
    if (m_game.shell().values().spendable.load() >= kPlayableSpend)
        return PlayState::NewPlay;
    if (!m_started) {
        m_started = true;
        m_game.shell().setLamps(0, { 1, 3, 4, 6, 2, 7 });
        m_delay.start(kLeaveSeconds);
    }
    if (m_delay.expired())
        m_leaving = true;
    return PlayState::NoCredit;
}
