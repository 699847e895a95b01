// The one place the presentation's per-frame functions find the game.
#include "presentation/PresentationContext.h"

#include <cassert>

namespace {

PresentationContext* g_context = nullptr;   // main thread

} // namespace

void setPresentationContext(PresentationContext* context)
{
    g_context = context;
}

PresentationContext& presentationContext()
{
    assert(g_context && "the game installs its presentation context before the scene is built");
    return *g_context;
}
