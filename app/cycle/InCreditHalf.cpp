// The in-credit half: the play state machine, one step a frame, while the player has money in.
#include "app/cycle/MainCycleHalves.h"
#include "app/play/PlayMachine.h"
#include "engine/CEngine.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

InCreditHalf::InCreditHalf(GameContext& game)
    : m_machine(std::make_unique<PlayMachine>(game))
{
}

InCreditHalf::~InCreditHalf() = default;

bool InCreditHalf::begin()
{
    return m_machine->begin();
}

void InCreditHalf::beginResumed(const StoredPlay& play)
{
    m_machine->beginResumed(play);
}

bool InCreditHalf::stepFrame()
{
    return m_machine->stepFrame();
}

// A quit settles the open play; sounds that loop through a play or a feature do not carry on.
void InCreditHalf::end()
{
    if (CEngine::get().isQuitting())
        m_machine->settleOnQuit();
    for (const char* name : { "Sound#ReelSpinning", "Sound#NudgeTune", "Sound#ReelGamble", "Sound#Torbelle_Spin",
                              "Sound#CashGrabMusic", "Sound#LootShootMusic", "Sound#TorbelleMusic" })
        stopSound(findSound(name));
}
