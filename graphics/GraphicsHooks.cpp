// Hooks of the audio device into the frame and animations; the transient node lists.
#include "graphics/GraphicsHooks.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"

#include <atomic>

namespace {
// Holds the process-wide hook pointers, atomic so that one thread may install a hook while another
// reads it, and the transient node lists, which have no lock.
std::atomic<SoundActionHook> g_soundHook{nullptr};
std::atomic<ListenerHook> g_listenerHook{nullptr};
std::vector<CNode2D*> g_transientImages;
std::vector<CNode3D*> g_transientModels;
}

void setSoundActionHook(SoundActionHook hook) { g_soundHook.store(hook); }
SoundActionHook getSoundActionHook() { return g_soundHook.load(); }
void setListenerHook(ListenerHook hook) { g_listenerHook.store(hook); }
ListenerHook getListenerHook() { return g_listenerHook.load(); }

std::vector<CNode2D*>& transientImageNodes() { return g_transientImages; }
std::vector<CNode3D*>& transientModelNodes() { return g_transientModels; }

void destroyTransientNodes()
{
    std::vector<CNode2D*> images;
    // Swapped out before the deletes, so code that runs during a node's destruction and edits the
    // shared list cannot disturb this loop.
    images.swap(g_transientImages);
    for (CNode2D* node : images)
        delete node;
    std::vector<CNode3D*> models;
    models.swap(g_transientModels);
    for (CNode3D* node : models)
        delete node;
}
