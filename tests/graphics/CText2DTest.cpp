// Text objects: font locators, measuring, outline thickness, size fitting, painting into nodes.
#include "GraphicsTestSupport.h"

#include "graphics/CText2D.h"

#include <algorithm>
#include <cstring>

using namespace gfxtest;

// Text before "::" is the font file, lower-cased, and the text after it is the face, kept as
// written. Without "::" the whole locator is a face name, lower-cased, with no file. A null
// locator falls back to "Arial" with its capital.
TEST(Text2DLocatorTest, FontFileAndFaceFromTheLocator)
{
    struct Case { const char* locator; const char* face; const char* file; };
    const Case cases[] = {
        {"FLAMENN.TTF::FlamencoD", "FlamencoD", "flamenn.ttf"},
        {"Fonts\\Glass.TTF::Glass Face", "Glass Face", "fonts\\glass.ttf"},
        {"Arial", "arial", ""},                   // a face name, lower-cased
        {nullptr, "Arial", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator ? c.locator : "(none)");
        CText2D text(c.locator, 20);
        EXPECT_STREQ(text.getFaceName(), c.face);
        EXPECT_STREQ(text.getFontFile(), c.file);
        EXPECT_EQ(text.m_fillColour, 0xFFFFFFFFu);
        EXPECT_TRUE(text.isReady());
    }
}

TEST(Text2DMeasureTest, ShadowAndOutlineWidenTheMeasureAndOutlinePaintsAtMostTwo)
{
    CText2D text("Arial", 30);
    text.Measure("%s", "Torbelle");
    const int width = text.m_textWidth, height = text.m_textHeight;
    ASSERT_GT(width, 60);
    ASSERT_GT(height, 25);
    text.m_outline = true;
    text.m_outlineDx = text.m_outlineDy = 5;
    text.Measure("Torbelle");
    // The outline distance of 5 counts on both sides, so width and height each grow by 10,
    // although painting reaches less far.
    EXPECT_EQ(text.m_textWidth, width + 10);
    EXPECT_EQ(text.m_textHeight, height + 10);

    // Painted: the outline reaches 2 pixels beyond the letters, never 5.
    const int w = 200, h = 80;
    std::vector<std::uint32_t> plain(w * h, 0), outlined(w * h, 0);
    text.m_outline = false;
    text.Paint(plain.data(), w, h, w * 4, nullptr, "I");
    text.m_outline = true;
    text.m_outlineColour = 0xFF000000;
    text.Paint(outlined.data(), w, h, w * 4, nullptr, "I");
    // Scans column by column for the first pixel with any alpha, so a black outline counts as well
    // as a white letter. An unpainted picture gives w, and two unpainted ones would differ by 0
    // and fail the check below.
    auto leftmost = [&](const std::vector<std::uint32_t>& p) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if ((p[y * w + x] >> 24) > 0)
                    return x;
        return w;
    };
    EXPECT_EQ(leftmost(plain) - leftmost(outlined), 2);
}

TEST(Text2DPaintTest, ShadowOverOutlineOnlyInARectangle)
{
    // Shadow and outline reach the same (2, 2) offset, so whichever is painted later covers the
    // other there: the outline at a point, the shadow in a rectangle (outline, shadow, fill).
    constexpr std::uint32_t kShadow = 0xFF0000FF, kOutline = 0xFFFF0000;
    CText2D text("Arial", 40);
    text.m_shadow = true;
    text.m_shadowColour = kShadow;
    text.m_shadowDx = text.m_shadowDy = 2;
    text.m_outline = true;
    text.m_outlineColour = kOutline;
    text.m_outlineDx = text.m_outlineDy = 2;
    const int w = 200, h = 100;
    const IntRect whole{0, 0, w, h};
    struct Case { const IntRect* rect; bool shadowShows; };
    const Case cases[] = { { nullptr, false }, { &whole, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect ? "rectangle" : "point");
        std::vector<std::uint32_t> pixels(w * h, 0);
        // The two cases differ in nothing but the rectangle; null paints at a point.
        text.Paint(pixels.data(), w, h, w * 4, c.rect, "%s", "HI");
        // Counts exact matches, so blended edge pixels belong to neither colour. Some outline must
        // show in both cases, because it also reaches up and left of the letters, where the shadow
        // does not.
        const auto count = [&](std::uint32_t colour) { return std::count(pixels.begin(), pixels.end(), colour); };
        EXPECT_GT(count(kOutline), 0);
        EXPECT_EQ(count(kShadow) > 0, c.shadowShows);
    }
}

// Fitting tries sizes on the text object itself and then puts m_size back, but leaves the measures
// of the fitted size in m_textHeight. The test finds that size again by brute force and compares
// the heights.
TEST(Text2DFitTest, FittingAHeightPicksTheLargestEvenSizeThatFits)
{
    CText2D text("Arial", 12);
    CNode2D node;   // no device: no picture, so only the fitting runs
    PaintIntoNode(&text, &node, -1, 40, "%d.%02d", 12, 34);
    EXPECT_EQ(text.m_size, 12);   // restored
    const int fittedHeight = text.m_textHeight;
    // The fitted size: its measure is at most 40, the next even size's is above.
    int fitted = 0;
    // Walks the even sizes upwards and keeps the last that fits; "12.34" is what the format above
    // produces, so both measure the same string.
    for (int size = 2; size <= 256; size += 2) {
        text.m_size = size;
        text.Measure("12.34");
        if (text.m_textHeight <= 40)
            fitted = size;
    }
    text.m_size = fitted;
    text.Measure("12.34");
    EXPECT_EQ(text.m_textHeight, fittedHeight);
    EXPECT_LE(text.m_textHeight, 40);
    // One even step further must exceed 40, which proves that the size found was the largest and
    // not merely one that fits.
    text.m_size = fitted + 2;
    text.Measure("12.34");
    EXPECT_GT(text.m_textHeight, 40);
}

// Painted pictures need a device, and GoogleTest does not allow fixture tests in a suite that also
// holds plain ones.
class Text2DNodeTest : public DeviceTest {};

TEST_F(Text2DNodeTest, EmptyStringLeavesThePictureAndTextPaintsIntoTheNode)
{
    CText2D text("Arial", 24);
    CNode2D node;
    node.m_x = 128;
    node.m_y = 128;
    AddToLayer(&node, 1);
    PaintIntoNodeCentred(&text, &node, "%s", "Bank");
    const int width = node.m_pictureWidth;
    // The picture is made one pixel wider than the measured text.
    EXPECT_EQ(width, text.m_textWidth + 1);
    EXPECT_TRUE(node.m_useAlpha);
    // An empty string returns a rectangle without width and keeps the old picture, so a caller
    // cannot clear a node this way.
    const IntRect nothing = PaintIntoNodeCentred(&text, &node, "%s", "");
    EXPECT_EQ(nothing.width(), 0);
    EXPECT_EQ(node.m_pictureWidth, width);   // unchanged
    renderFrame();
    bool white = false;
    // Looks for the default white fill in a box around (128, 128), where the node stands; one
    // near-white pixel is enough, so the test does not depend on exact letter shapes.
    for (int y = 110; y < 146; ++y)
        for (int x = 90; x < 166; ++x)
            white = white || colourNear(pixel(x, y), 0xFFFFFFFF, 12);
    EXPECT_TRUE(white);
    screenshot("text-into-node");
}

// The cells lie one below the other in the order of the character string, so the line height is 30
// / 3 = 10. A glyph's width comes from its opaque columns, not from the cell's 8 pixels.
TEST_F(Text2DNodeTest, BitmapFontCellsGlyphWidthsAndMissingCharacters)
{
    // A strip of three 8 x 10 cells for "0", "1", "2": glyphs 6, 3 and 8 pixels wide.
    const int widths[3] = {6, 3, 8};
    std::vector<std::uint32_t> strip(8 * 30, 0x00000000);
    for (int cell = 0; cell < 3; ++cell)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < widths[cell]; ++x)
                strip[(cell * 10 + y) * 8 + x] = 0xFFFFFFFF;
    writeTga(outputFolder() / "digits.tga", 8, 30, strip);
    CText2D font((outputFolder() / "digits.tga").string().c_str(), "", "012");
    ASSERT_TRUE(font.isReady());
    EXPECT_EQ(font.m_kind, 2);
    EXPECT_EQ(font.m_lineHeight, 10);
    struct Case { const char* text; int width; };
    // The measure is the sum of the advances plus 1. For "0x1" that is 6 for the zero, 6 / 2 = 3
    // for the missing "x", 3 for the one and the extra 1, so 13. The height is likewise 10 + 1.
    const Case cases[] = {
        {"0", 6 + 1},
        {"012", 6 + 3 + 8 + 1},
        {"0x1", 6 + 3 + 3 + 1},   // a missing character advances by half the last glyph's width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        font.Measure("%s", c.text);
        EXPECT_EQ(font.m_textWidth, c.width);
        EXPECT_EQ(font.m_textHeight, 11);
    }
    CText2D missing("no-such-strip.tga", "", "012");
    EXPECT_FALSE(missing.isReady());
}
