// Image nodes drawn under X: anchors, scale, crop, flips, opacity, tint, colour key, rotation,
// layers and blinking, checked at known pixels.
#include "GraphicsTestSupport.h"

#include "engine/CClock.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CQuadBatch.h"
#include "graphics/GraphicsHooks.h"

#include <irrlicht/ITexture.h>

#include <fstream>
#include <memory>

using namespace gfxtest;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF, kMagenta = 0xFFFF00FF;

class Node2DTest : public DeviceTest {
protected:
    /// A 20 x 10 picture: left half red, right half green, as a TGA file.
    std::string halves()
    {
        std::vector<std::uint32_t> p(200);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                p[y * 20 + x] = x < 10 ? kRed : kGreen;
        const auto path = outputFolder() / "halves.tga";
        writeTga(path, 20, 10, p);
        return path.string();
    }
    std::unique_ptr<CNode2D> node(const std::string& path, float x, float y, int layer = 1)
    {
        auto n = std::make_unique<CNode2D>();
        EXPECT_TRUE(n->SetImage(path.c_str(), ""));
        n->m_x = x;
        n->m_y = y;
        AddToLayer(n.get(), layer);
        return n;
    }
};

} // namespace

TEST_F(Node2DTest, AnchorsPlaceThePicture)
{
    struct Case { int xAnchor, yAnchor; int redX, redY, clearX, clearY; };
    const Case cases[] = {
        {kAnchorLeft, kAnchorTop, 100, 100, 99, 99},           // top-left at (100, 100)
        {kAnchorRight, kAnchorBottom, 81, 91, 100, 100},       // bottom-right at (100, 100)
        {kAnchorCentre, kAnchorCentre, 91, 96, 89, 94},        // centre at (100, 100)
        {4, 3, 96, 97, 95, 96},                                // 4 right of the left, 3 below the top
    };
    auto n = node(halves(), 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xAnchor << "," << c.yAnchor);
        n->m_xAnchor = c.xAnchor;
        n->m_yAnchor = c.yAnchor;
        renderFrame();
        EXPECT_TRUE(colourNear(pixel(c.redX, c.redY), kRed));
        EXPECT_TRUE(colourNear(pixel(c.clearX, c.clearY), kClear));
    }
}

TEST_F(Node2DTest, ScaledAnchorsTruncateThePositionPlusTheShift)
{
    // A 21 x 10 picture at x 100 scaled by 1.5 is 31 wide; its left edge is the truncated sum.
    writeTga(outputFolder() / "odd.tga", 21, 10, solid(21, 10, kRed));
    auto n = node((outputFolder() / "odd.tga").string(), 100, 100);
    struct Case { float scale; int anchor; int left; };
    const Case cases[] = {
        { 1.5f, kAnchorCentre,  84 },   // 100 - 15.75
        { 1.5f, kAnchorRight,   68 },   // 100 - 31.5
        { 1.5f, kAnchorLeft,   100 },
        { 1.5f, 5,              92 },   // 100 - 7.5
        { 1.0f, kAnchorCentre,  90 },   // integer halving at scale 1: 100 - 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.anchor);
        n->m_scaleX = c.scale;
        n->m_xAnchor = c.anchor;
        renderFrame();
        EXPECT_EQ(n->m_drawnRect.left, c.left);
        EXPECT_EQ(n->m_drawnRect.width(), static_cast<int>(21 * c.scale));
        EXPECT_TRUE(colourNear(pixel(c.left, 100), kRed));
        EXPECT_TRUE(colourNear(pixel(c.left - 1, 100), kClear));
    }
}

TEST_F(Node2DTest, ScaleCropAndFlips)
{
    auto n = node(halves(), 50, 50);
    n->m_xAnchor = kAnchorLeft;
    n->m_yAnchor = kAnchorTop;
    n->m_scaleX = 2.0f;
    n->m_scaleY = 2.0f;
    renderFrame();
    EXPECT_TRUE(colourNear(pixel(69, 60), kRed));     // 40 x 20 on screen
    EXPECT_TRUE(colourNear(pixel(71, 60), kGreen));
    EXPECT_TRUE(colourNear(pixel(89, 69), kGreen));
    EXPECT_TRUE(colourNear(pixel(91, 60), kClear));
    n->m_flipB = true;                                // left and right exchanged
    renderFrame();
    EXPECT_TRUE(colourNear(pixel(55, 60), kGreen));
    EXPECT_TRUE(colourNear(pixel(85, 60), kRed));
    n->m_flipB = false;
    n->m_scaleX = n->m_scaleY = 1.0f;
    n->m_cropLeft = 10;                               // the red half cut away
    renderFrame();
    EXPECT_TRUE(colourNear(pixel(62, 55), kGreen));
    EXPECT_TRUE(colourNear(pixel(57, 55), kClear));
    screenshot("node2d-scale-crop-flip");
}

TEST_F(Node2DTest, OpacityTintAndColourKey)
{
    writeTga(outputFolder() / "white.tga", 16, 16, solid(16, 16, kWhite));
    auto white = node((outputFolder() / "white.tga").string(), 40, 40);
    white->m_opacity = 0.5f;   // alpha 127
    auto tinted = node(white->m_name, 80, 40);
    tinted->m_tint = 0xFF00FF00;
    std::vector<std::uint32_t> keyed = solid(16, 16, kRed);
    for (int i = 0; i < 128; ++i)
        keyed[i] = kMagenta;   // top half magenta
    writeBmp(outputFolder() / "keyed.bmp", 16, 16, keyed);
    auto key = node((outputFolder() / "keyed.bmp").string(), 120, 40);
    auto opaque = node(white->m_name, 160, 40);
    opaque->m_opacity = 0.0f;   // 0 draws opaque
    renderFrame();
    const int a = 127;
    const std::uint32_t half = 0xFF000000u | static_cast<std::uint32_t>((255 * a + 75 * (255 - a)) / 255) << 16
                             | static_cast<std::uint32_t>((255 * a + 75 * (255 - a)) / 255) << 8 | 255u;
    EXPECT_TRUE(colourNear(pixel(40, 40), half, 3));
    EXPECT_TRUE(colourNear(pixel(80, 40), kGreen));
    EXPECT_TRUE(colourNear(pixel(120, 36), kClear));   // magenta keyed out
    EXPECT_TRUE(colourNear(pixel(120, 44), kRed));
    EXPECT_TRUE(colourNear(pixel(160, 40), kWhite));
    screenshot("node2d-opacity-tint-key");
}

TEST_F(Node2DTest, RotationTurnsAboutTheAnchor)
{
    auto n = node(halves(), 100, 100);
    n->m_xAnchor = kAnchorLeft;
    n->m_yAnchor = kAnchorTop;
    n->m_spin = 90.0f;   // turned clockwise on screen about the top-left corner
    renderFrame();
    EXPECT_TRUE(colourNear(pixel(95, 105), kRed));
    EXPECT_TRUE(colourNear(pixel(95, 115), kGreen));
    EXPECT_TRUE(colourNear(pixel(105, 105), kClear));
    screenshot("node2d-rotated");
}

TEST_F(Node2DTest, LaterNodesDrawOverEarlierAndLayer30OverTheActive)
{
    const std::string path = halves();
    auto below = node(path, 100, 100, 1);
    auto above = node(path, 110, 100, 1);    // its red half covers below's green half
    auto top = node(path, 100, 150, 30);
    auto hiddenLayer = node(path, 100, 200, 2);   // not the active layer
    renderFrame();
    EXPECT_TRUE(colourNear(pixel(105, 100), kRed));
    EXPECT_TRUE(colourNear(pixel(100, 150), kGreen));
    EXPECT_TRUE(colourNear(pixel(100, 200), kClear));
}

TEST_F(Node2DTest, NodesOfOnePictureInARowDrawInOneCallAndKeepTheirOrder)
{
    writeTga(outputFolder() / "white.tga", 16, 16, solid(16, 16, kWhite));
    const std::string white = (outputFolder() / "white.tga").string(), red = halves();
    // Five white nodes 10 pixels apart, each half over the one before; translucent and turned
    // ones among them. Then one of another picture over the middle, then one more white.
    std::vector<std::unique_ptr<CNode2D>> nodes;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(node(white, 40.0f + 10 * i, 40));
        nodes.back()->m_opacity = i % 2 ? 0.5f : 0.0f;
        nodes.back()->m_spin = i == 3 ? 90.0f : 0.0f;
    }
    CQuadBatch& batch = CVideoDevice::get().quadBatch();
    batch.clearDrawCalls();
    renderFrame();
    EXPECT_EQ(batch.getDrawCalls(), 1u);   // the console line on layer 31 lies below the screen: not drawn
    auto over = node(red, 60, 40);              // red half from x 50 to 59
    auto last = node(white, 56, 40);            // covers x 48 to 63 again
    batch.clearDrawCalls();
    renderFrame();
    EXPECT_EQ(batch.getDrawCalls(), 3u);
    EXPECT_TRUE(colourNear(pixel(45, 40), kWhite));
    EXPECT_TRUE(colourNear(pixel(66, 40), kGreen));   // the red picture's green half, over the whites
    EXPECT_TRUE(colourNear(pixel(55, 40), kWhite));   // the last white node over the red one
}

TEST_F(Node2DTest, BlinkingNodeFlipsEveryPeriodAndHiddenParentHidesChild)
{
    auto n = node(halves(), 100, 100);
    n->m_blinkPeriod = 0.5f;
    auto child = node(halves(), 0, 50);
    child->m_parent = n.get();
    std::vector<bool> shown;
    for (int frame = 0; frame < 4; ++frame) {
        renderFrame();
        shown.push_back(colourNear(pixel(95, 100), kRed));
        EXPECT_EQ(colourNear(pixel(95, 150), kRed), shown.back());
        CClock::advanceMs(500);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
}

TEST_F(Node2DTest, BlankPicturesAreSharedNeverAndLoadedOnesAre)
{
    const std::string path = halves();
    auto first = node(path, 10, 10);
    auto second = node(path, 10, 10);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    first.reset();                          // releasing one keeps the other's picture
    renderFrame();
    EXPECT_TRUE(second->hasPicture());

    CNode2D blank;
    const IntRect rect{0, 0, 100, 30};
    ASSERT_TRUE(blank.SetImage(nullptr, nullptr, &rect));
    EXPECT_EQ(blank.getTexture()->getSize().Width, 128u);
    EXPECT_EQ(blank.getTexture()->getSize().Height, 32u);
    EXPECT_EQ(std::string(blank.m_name).rfind("Stock#", 0), 0u);
    EXPECT_EQ(blank.SetSlot(32, 5), -1);
    EXPECT_EQ(blank.SetSlot(31, 5), 31);
}

TEST_F(Node2DTest, TurnedTexturePackEntryDrawsTurned)
{
    // Sheet 40 x 20: the entry's 20 x 10 rectangle at the top-left, red left half, green right.
    std::vector<std::uint32_t> sheet(40 * 20, 0xFF0000FF);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            sheet[y * 40 + x] = x < 10 ? kRed : kGreen;
    const auto sheetPath = outputFolder() / "sheet.tga";
    writeTga(sheetPath, 40, 20, sheet);
    const auto index = outputFolder() / "pack.tid";
    std::ofstream(index) << "other.tga " << sheetPath.string() << " 20 0 40 10 0 0 0 0 0\n"
                         << "turned.tga " << sheetPath.string() << " 0 0 20 10 0.0 0.0 0.0 0.0 1\n";
    CNode2D n;
    ASSERT_TRUE(n.SetImage((index.string() + ">>turned.tga").c_str(), ""));
    EXPECT_EQ(n.m_rotation, 270.0f);
    EXPECT_TRUE(n.m_part);
    EXPECT_EQ(n.m_pictureWidth, 20);
    n.m_x = 100;
    n.m_y = 100;
    AddToLayer(&n, 1);
    renderFrame();
    EXPECT_TRUE(colourNear(pixel(100, 95), kGreen));   // the right half turned to the top
    EXPECT_TRUE(colourNear(pixel(100, 104), kRed));
    EXPECT_TRUE(colourNear(pixel(108, 100), kClear));  // 10 wide once turned
    EXPECT_EQ(n.m_drawnRect.width(), 10);
    screenshot("node2d-pack-entry-turned");
}

TEST_F(Node2DTest, PackEntriesOfAKeyedSheetShareItAndPicturesHaveNoMipMaps)
{
    // A 32 x 16 BMP sheet (no alpha, so colour-keyed): two 16 x 16 entries, magenta at the top.
    std::vector<std::uint32_t> sheet(32 * 16, kRed);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            sheet[y * 32 + x] = kMagenta;
    const auto sheetPath = outputFolder() / "keyedsheet.bmp";
    writeBmp(sheetPath, 32, 16, sheet);
    const auto index = outputFolder() / "keyed.tid";
    std::ofstream(index) << "a.bmp " << sheetPath.string() << " 0 0 16 16 0 0 0 0 0\n"
                         << "b.bmp " << sheetPath.string() << " 16 0 32 16 0 0 0 0 0\n";
    const std::string a = index.string() + ">>a.bmp", b = index.string() + ">>b.bmp";
    writeTga(outputFolder() / "cubeface.tga", 8, 8, solid(8, 8, kRed));
    // A driver made afresh loads the sheet anew, and it is keyed again.
    for (int driver = 0; driver < 2; ++driver) {
        SCOPED_TRACE(driver);
        CNode2D first, second;
        ASSERT_TRUE(first.SetImage(a.c_str(), ""));
        ASSERT_TRUE(second.SetImage(b.c_str(), ""));
        ASSERT_TRUE(second.SetImage(a.c_str(), ""));   // a picture change, as a coin's spin
        EXPECT_EQ(first.getTexture(), second.getTexture());
        EXPECT_FALSE(first.getTexture()->hasMipMaps());
        CNode2D blank;
        EXPECT_FALSE(blank.getTexture()->hasMipMaps());
        CNode3D cube;   // 3D nodes keep the engine's mip-maps
        ASSERT_TRUE(cube.CreatePrimitive(kPrimitiveCube, nullptr, (outputFolder() / "cubeface.tga").string().c_str(), 0, Vec3{}));
        EXPECT_TRUE(cube.getTexture()->hasMipMaps());
        cube.Release();
        first.m_x = 50;
        first.m_y = 50;
        second.m_x = 100;
        second.m_y = 50;
        AddToLayer(&first, 1);
        AddToLayer(&second, 1);
        renderFrame();
        for (int x : {50, 100}) {
            EXPECT_TRUE(colourNear(pixel(x, 45), kClear));   // magenta keyed out
            EXPECT_TRUE(colourNear(pixel(x, 54), kRed));
        }
        RemoveFromLayer(&first, -1);
        RemoveFromLayer(&second, -1);
        first.ReleaseImage();
        second.ReleaseImage();
        blank.ReleaseImage();
        TearDown();
        SetUp();
    }
}

class DeskModeTest : public DeviceTest {
protected:
    void SetUp() override
    {
        m_deviceWidth = 1024;
        m_deviceHeight = 1536;
        CVideoDevice::get().setDeskMode(true, 256, 384);
        DeviceTest::SetUp();
    }
    void TearDown() override
    {
        DeviceTest::TearDown();
        CVideoDevice::get().setDeskMode(false);
    }
};

TEST_F(DeskModeTest, WholeFrameShownScaledIntoTheSmallerWindow)
{
    writeTga(outputFolder() / "big.tga", 128, 128, solid(128, 128, kRed));
    CNode2D n((outputFolder() / "big.tga").string().c_str());
    n.m_x = 512;
    n.m_y = 768;
    AddToLayer(&n, 1);
    renderFrame();
    EXPECT_EQ(m_width, 256);
    EXPECT_EQ(m_height, 384);
    EXPECT_TRUE(colourNear(pixel(128, 192), kRed));
    EXPECT_TRUE(colourNear(pixel(128, 180), kRed));    // 128 logical pixels are 32 here
    EXPECT_TRUE(colourNear(pixel(128, 150), kClear));
    screenshot("desk-mode");
}

namespace {
bool playAndMaybeDestroy(CNode2D* node) { return PlayAnimations(node, -1, -1, 0); }
} // namespace

TEST_F(Node2DTest, FrameFunctionMayDestroyItsNodeDuringTheFrame)
{
    const std::string path = halves();
    auto* doomed = new CNode2D;
    doomed->SetImage(path.c_str(), "");
    AddToLayer(doomed, 1);
    transientImageNodes().push_back(doomed);
    doomed->AddAnimation(CreateAnimation(kAnimDestroy));
    doomed->m_frameFunction = playAndMaybeDestroy;
    auto after = node(path, 50, 50, 1);   // after it in the layer: still drawn and visited
    for (int i = 0; i < 3; ++i)
        renderFrame();
    EXPECT_TRUE(transientImageNodes().empty());
    EXPECT_EQ(CVideoDevice::get().layer(1).size(), 1u);
    EXPECT_TRUE(colourNear(pixel(45, 50), kRed));
}
