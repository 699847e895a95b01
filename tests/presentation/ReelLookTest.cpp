// The look of the resting reels through the main glass, drawn 1:1: no clear colour shows in the
// reel window, round symbols stay round, and the win presentation's shadows shade softly.
#include "PresentationScene.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CVideoDevice.h"
#include "presentation/ReelPresentation.h"

#include <algorithm>
#include <cmath>

using namespace presentationtest;

namespace {

constexpr int kMainTop = 768;
constexpr int kWinLine = 1106;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(std::uint32_t argb) { return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)}; }

bool isClearColour(std::uint32_t argb)
{
    const CVideoDevice& device = CVideoDevice::get();
    const Rgb p = rgbOf(argb);
    return std::abs(p.r - device.m_clearRed) <= 12 && std::abs(p.g - device.m_clearGreen) <= 12 &&
           std::abs(p.b - device.m_clearBlue) <= 12;
}

/// The cream background of the reel faces (a light vertical gradient).
bool isFaceBackground(std::uint32_t argb)
{
    const Rgb p = rgbOf(argb);
    return p.r >= 225 && p.g >= 215 && p.b >= 190;
}

double brightness(std::uint32_t argb)
{
    const Rgb p = rgbOf(argb);
    return p.r + p.g + p.b;
}

class ReelLookTest : public FullSizeScene {
protected:
    /// The reels at rest on the given stops, drawn and captured.
    std::vector<std::uint32_t> restOn(int stop)
    {
        const int stops[3] = {stop, stop, stop};
        game().reels().setPositions(stops);
        for (int r = 0; r < 3; ++r)
            reelModel(r)->SetSlot(2, 1);   // the snap request, as the build makes it
        frame();
        return capture(m_width, m_height);
    }
    std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * m_width + x];
    }

    int m_width = 0, m_height = 0;
};

} // namespace

TEST_F(ReelLookTest, NoClearColourShowsAroundTheReels)
{
    for (int stop : {0, 5, 15}) {
        SCOPED_TRACE(stop);
        const std::vector<std::uint32_t> pixels = restOn(stop);
        ASSERT_EQ(m_width, 1024);
        ASSERT_EQ(m_height, 1536);
        int clear = 0;
        for (int y = kMainTop; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                clear += isClearColour(at(pixels, x, y)) ? 1 : 0;
        EXPECT_EQ(clear, 0);
    }
    screenshot("reels-at-rest");
}

// Stop 15 carries each reel's cash coin, a circle on its face.
TEST_F(ReelLookTest, CoinsOnTheLineAreRound)
{
    const std::vector<std::uint32_t> pixels = restOn(15);
    const int bands[3][2] = {{180, 385}, {400, 625}, {640, 845}};   // clear of the uprights and the arrows
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        int left = -1, right = -1;
        for (int x = bands[r][0]; x < bands[r][1]; ++x)
            if (!isFaceBackground(at(pixels, x, kWinLine))) {
                left = left < 0 ? x : left;
                right = x;
            }
        ASSERT_GE(left, 0);
        const int centre = (left + right) / 2;
        int top = -1, bottom = -1;
        for (int y = kWinLine - 90; y < kWinLine + 90; ++y)
            if (!isFaceBackground(at(pixels, centre, y))) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        const double width = right - left + 1, height = bottom - top + 1;
        EXPECT_GT(width, 80);
        EXPECT_NEAR(width / height, 1.0, 0.08) << width << " x " << height;
    }
}

TEST_F(ReelLookTest, ShadowsShadeTheRowsAboveAndBelowTheLineSoftly)
{
    const std::vector<std::uint32_t> plain = restOn(5);
    // Where the win presentation's move animations leave them.
    CNode2D* lower = reelShadow(0);
    CNode2D* upper = reelShadow(1);
    ASSERT_TRUE(lower && upper);
    lower->m_y = 1268;
    upper->m_y = 928;
    lower->m_visible = upper->m_visible = true;
    frame();
    const std::vector<std::uint32_t> shaded = capture(m_width, m_height);
    screenshot("reels-with-shadows");
    lower->m_visible = upper->m_visible = false;

    constexpr int kColumn = 440;   // the plain background of reel 2, left of its symbols
    const auto ratio = [&](int y) { return brightness(at(shaded, kColumn, y)) / brightness(at(plain, kColumn, y)); };
    EXPECT_GT(ratio(kWinLine), 0.97) << "the line stays clear";
    EXPECT_LT(ratio(1250), 0.8);
    EXPECT_LT(ratio(1305), 0.5);
    EXPECT_LT(ratio(960), 0.8);
    EXPECT_LT(ratio(860), 0.5);
    double steepest = 0;
    for (int y = 850; y < 1310; ++y)
        steepest = std::max(steepest, std::fabs(ratio(y + 1) - ratio(y)));
    EXPECT_LT(steepest, 0.03) << "no hard edge inside the window";
}
