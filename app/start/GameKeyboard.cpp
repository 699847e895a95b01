// The responder's view of the keyboard, refreshed before every frame.
#include "app/start/GameKeyboard.h"

#include "graphics/CInputs.h"

// Takes one CInputs state per frame on the main thread and stores its fields into separate
// atomics, which the link thread may read at any moment.
GameKeyboard& GameKeyboard::get()
{
    static GameKeyboard keyboard;
    return keyboard;
}

void GameKeyboard::update()
{
    const KeyboardState state = CInputs::get().keyboard();
    m_key.store(static_cast<char>(state.key));
    m_downs.store(static_cast<std::uint32_t>(state.keyDowns));
    m_ups.store(static_cast<std::uint32_t>(state.keyUps));
}

bool GameKeyboard::updateBeforeFrame()
{
    get().update();
    return true;
}
