// Transient image nodes: a node its own destroy animation deletes during play leaves the list,
// so the end of the main cycle destroys every other node exactly once.
#include "PresentationScene.h"

#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CVideoDevice.h"
#include "graphics/GraphicsHooks.h"
#include "presentation/TransientObjects.h"

using namespace presentationtest;

namespace {

// The glass's animation player, as it plays a node that may destroy itself.
bool playMayDestroy(CNode2D* node) { return PlayAnimations(node, -1, -1, 0); }

CNode2D* transientOnLayer30()
{
    auto* node = new CNode2D;
    AddToLayer(node, 30);
    node->m_frameFunction = playMayDestroy;
    return node;
}

class TransientObjectsTest : public PresentationScene {};

} // namespace

TEST_F(TransientObjectsTest, DestroyedDuringPlayIsNotDestroyedAgainAtTheEnd)
{
    CVideoDevice::Layer& layer = CVideoDevice::get().layer(30);
    const std::size_t layerBefore = layer.size();
    CNode2D* doomed = transientOnLayer30();
    CNode2D* kept = transientOnLayer30();
    doomed->AddAnimation(CreateAnimation(kAnimDestroy));
    kept->AddAnimation(CreateAnimation(kAnimSpin, 0.0f, 359.0f, 0.5f, false, false, true));   // loops for ever
    addTransient(doomed);
    addTransient(kept);
    addTransient(doomed);   // once only
    addTransient(nullptr);
    ASSERT_EQ(transientImageNodes().size(), 2u);

    frames(5);   // the destroy timer fires at its third play
    ASSERT_EQ(transientImageNodes().size(), 1u);
    EXPECT_EQ(transientImageNodes().front(), kept);
    EXPECT_EQ(layer.size(), layerBefore + 1);
    EXPECT_TRUE(layer.contains(kept));

    destroyTransients();
    EXPECT_TRUE(transientImageNodes().empty());
    EXPECT_EQ(layer.size(), layerBefore);
    destroyTransients();   // nothing left to destroy twice
    frames(2);
}
