// The glass font of the built package paints the single-byte pound sign (0xA3) as its sterling
// glyph, through the same text object the glass displays use.
#include "graphics/CText2D.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "tests/support/PackageScene.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the pound sign by drawing it twice, once with FreeType directly and once with CText2D,
// and comparing the two pixel by pixel. The fixture reads the font from the built package and
// opens a FreeType face on it at the same pixel size that the text object gets. That common size
// is what makes the advance and the coverage values comparable.
constexpr int kSize = 32;

class GlassFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPackageName(scenetest::builtPackagePath().c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
        m_font = readEngineMedia("FLAMENN.TTF", GetPackagePassword());
        ASSERT_TRUE(m_font.found()) << "the glass font is in the package";
        ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
        // FreeType does not copy the font bytes, so m_font is a member and has to outlive the
        // face.
        ASSERT_EQ(FT_New_Memory_Face(m_library, m_font.bytes.data(), static_cast<FT_Long>(m_font.bytes.size()), 0, &m_face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(m_face, 0, kSize), 0);
    }
    void TearDown() override
    {
        // SetUp may stop at a failed assertion, so both handles are checked, and the face goes
        // before the library that owns it.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
        SetPackageName(nullptr);
        SetPackagePassword(nullptr);
    }

    MediaSource m_font;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace

TEST_F(GlassFontTest, PoundByteIsTheSterlingGlyph)
{
    EXPECT_STREQ(m_face->family_name, "FlamencoD");
    const FT_UInt glyph = FT_Get_Char_Index(m_face, 0x00A3);
    ASSERT_NE(glyph, 0u) << "the font maps the pound sign";
    char name[64] = {};
    ASSERT_EQ(FT_Get_Glyph_Name(m_face, glyph, name, sizeof name), 0);
    EXPECT_STREQ(name, "sterling");

    // The glyph as FreeType draws it on its own, top-left at the line's top.
    ASSERT_EQ(FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT), 0);
    ASSERT_EQ(FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bitmap = m_face->glyph->bitmap;
    const int left = m_face->glyph->bitmap_left;
    // FreeType metrics are in 1/64 pixel; adding 63 before the shift rounds up, so 65/64 becomes
    // 2. The ascender gives the baseline's distance from the line's top, and bitmap_top is
    // measured up from the baseline.
    const int top = static_cast<int>((m_face->size->metrics.ascender + 63) >> 6) - m_face->glyph->bitmap_top;
    const int advance = static_cast<int>((m_face->glyph->advance.x + 63) >> 6);
    ASSERT_GT(bitmap.rows, 0u);

    CText2D text("FLAMENN.TTF::FlamencoD", kSize);
    text.m_fillColour = 0xFFFFFFFF;
    text.Measure("\xA3");
    EXPECT_EQ(text.m_textWidth, advance);
    constexpr int width = 64, height = 64;
    std::vector<std::uint32_t> pixels(width * height, 0);
    text.Paint(pixels.data(), width, height, width * 4, nullptr, "\xA3");
    int covered = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bx = x - left, by = y - top;
            const bool inside = bx >= 0 && by >= 0 && bx < static_cast<int>(bitmap.width) && by < static_cast<int>(bitmap.rows);
            const int coverage = inside ? bitmap.buffer[by * bitmap.pitch + bx] : 0;
            // The fill is opaque white, so each alpha must equal FreeType's coverage, and pixels
            // outside the glyph's box must stay 0.
            ASSERT_EQ(static_cast<int>(pixels[static_cast<std::size_t>(y) * width + x] >> 24), coverage) << x << ", " << y;
            covered += coverage > 0;
        }
    EXPECT_GT(covered, 40);

    // A UTF-8 "£" is two bytes, so it would paint two glyphs: glass texts carry the one byte.
    text.Measure("\xC2\xA3");
    EXPECT_GT(text.m_textWidth, advance);
}
