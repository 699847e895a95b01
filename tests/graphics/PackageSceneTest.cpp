// A scene of image nodes, text and a textured ".X" mesh, all read from a "data2.vmz" package
// through the media library, drawn under X and kept as a screenshot.
#include "GraphicsTestSupport.h"

#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CText2D.h"
#include "media/CMediaLibrary.h"
#include "media/CRarWriter.h"
#include "media/PackageSettings.h"

#include <fstream>
#include <iterator>

using namespace gfxtest;

namespace {

// Packs a picture, a font, a mesh and its texture into a password-protected archive, loads them
// back through the media library and checks the drawn frame by its pixels. The fixture writes the
// package and names it to the loader before the test body runs. The test then gives the library
// its factory, loads kSceneTable, looks the nodes up by name and renders one frame. Package name,
// password and factory are process-wide settings, so TearDown clears them again.
constexpr char kPassword[] = "scene-test-password";
constexpr std::uint32_t kOrange = 0xFFFF8000, kCyan = 0xFF00C0C0;

// A file that cannot be opened gives an empty result rather than an error, so a missing font would
// be packed as an empty entry and show up only later in the test.
MediaBytes bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return MediaBytes(std::istreambuf_iterator<char>(in), {});
}

MediaBytes textBytes(const std::string& text) { return MediaBytes(text.begin(), text.end()); }

/// A 20 x 20 quad facing the camera, textured with "quad.bmp".
const char kQuadMesh[] = R"(xof 0303txt 0032
Material QuadMaterial {
 1.000000;1.000000;1.000000;1.000000;;
 0.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
 TextureFilename { "quad.bmp"; }
}
Mesh Quad {
 4;
 -10.000000;-10.000000;0.000000;,
 10.000000;-10.000000;0.000000;,
 10.000000;10.000000;0.000000;,
 -10.000000;10.000000;0.000000;;
 2;
 3;0,3,2;,
 3;0,2,1;;
 MeshTextureCoords {
  4;
  0.000000;1.000000;,
  1.000000;1.000000;,
  1.000000;0.000000;,
  0.000000;0.000000;;
 }
 MeshMaterialList {
  1;
  2;
  0,
  0;;
  {QuadMaterial}
 }
}
)";

// The row of nulls ends the table, and the 4 expected from Load are the rows before it.
// "SCENE.TTF" and "quad.x" match names packed in SetUp, while no "Label.text2d" is packed: the
// test paints that node itself.
const MediaDescription kSceneTable[] = {
    {"Scene#Picture", "picture.tga", 1, 40.0f, 40.0f, 0, 1, {"Scene", nullptr}},
    {"Scene#Font", "SCENE.TTF::Liberation Sans", 1, 0, 0, 0, 0, {nullptr}},
    {"Scene#Label", "Label.text2d", 1, 128.0f, 220.0f, 0, 1, {nullptr}},
    {"Scene#Quad", "quad.x", 1, 0, 0, 0, 0, {nullptr}},
    {nullptr, nullptr, 0, 0, 0, 0, 0, {nullptr}},
};

class PackageSceneTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp ends only that function, so it has to be
        // asked for here before the package is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto folder = outputFolder() / "scene-package";
        std::filesystem::create_directories(folder);
        m_package = (folder / "data2.vmz").string();
        writeTga(folder / "picture.tga", 32, 32, solid(32, 32, kOrange));
        writeBmp(folder / "quad.bmp", 8, 8, solid(8, 8, kCyan));
        CRarWriter writer;
        ASSERT_TRUE(writer.open(m_package, kPassword, RarWriteOptions{}));
        ASSERT_TRUE(writer.addFile("picture.tga", bytesOf(folder / "picture.tga"), 0));
        ASSERT_TRUE(writer.addFile("quad.bmp", bytesOf(folder / "quad.bmp"), 0));
        // The mesh goes in straight from memory. Its TextureFilename is "quad.bmp", the same name
        // the texture has in the archive.
        ASSERT_TRUE(writer.addFile("quad.x", textBytes(kQuadMesh), 0));
        ASSERT_TRUE(writer.addFile("SCENE.TTF", bytesOf("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"), 0));
        // The archive must be finished before the loose pictures are removed and before loading
        // starts.
        ASSERT_TRUE(writer.finish());
        // Only the package: the loose copies are gone before anything loads.
        std::filesystem::remove(folder / "picture.tga");
        std::filesystem::remove(folder / "quad.bmp");
        // m_package is a member, so the pointer given here stays valid until TearDown clears the
        // name.
        SetPackageName(m_package.c_str());
        SetPackagePassword(kPassword);
    }
    void TearDown() override
    {
        // The order matters: the loaded objects go while the factory and the device still exist,
        // then the library drops its pointer to m_factory, which dies with the fixture, and the
        // base class closes the device last.
        CMediaLibrary::get().UnloadAll();
        CMediaLibrary::get().setFactory(nullptr);
        SetPackageName(nullptr);
        SetPackagePassword(nullptr);
        DeviceTest::TearDown();
    }
    std::string m_package;
    CGraphicsMediaFactory m_factory;
};

} // namespace

TEST_F(PackageSceneTest, ImageTextAndMeshFromThePackageDraw)
{
    CMediaLibrary& library = CMediaLibrary::get();
    library.setFactory(&m_factory);
    ASSERT_EQ(library.Load(kSceneTable, false), 4);

    // static_cast does not check the object's kind, so the type named here has to fit what the
    // table row creates.
    auto* picture = static_cast<CNode2D*>(library.Lookup("Scene#Picture", 0));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->hasPicture());
    picture->m_visible = true;

    auto* font = static_cast<CText2D*>(library.Lookup("Scene#Font", 0));
    auto* label = static_cast<CNode2D*>(library.Lookup("Scene#Label", 0));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(label, nullptr);
    font->m_fillColour = 0xFFFFFFFF;
    font->m_outline = true;
    font->m_outlineColour = 0xFF000000;
    font->m_outlineDx = font->m_outlineDy = 5;   // painted as 2
    // 1234 is split into 12 and 34 and painted as "12.34". The %02d keeps a leading zero, so 1205
    // would read "12.05".
    const IntRect painted = PaintIntoNode(font, label, -1, 40, "%d.%02d", 1234 / 100, 1234 % 100);
    EXPECT_GT(painted.width(), 0);
    EXPECT_LE(font->m_textHeight, 40);
    label->m_visible = true;

    auto* quad = static_cast<CNode3D*>(library.Lookup("Scene#Quad", 0));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->FindMaterial("zzz", 0), -1);
    // The centre pixel is compared with the plain texture colour, so the mesh must be drawn
    // without shading that shifts it by more than 8.
    MaterialLook unlit;
    EXPECT_TRUE(quad->SetMaterialLook(unlit));
    quad->SetPosition(0, 0, 30);
    quad->Show(true);

    renderFrame();
    screenshot("package-scene");
    EXPECT_TRUE(colourNear(pixel(40, 40), kOrange));
    EXPECT_TRUE(colourNear(pixel(128, 128), kCyan, 8));   // the mesh fills the screen's centre
    // The label: white letters with black outline somewhere in its rectangle.
    bool white = false, black = false;
    // The rows are the label's y of 220 give or take 20, half its height limit of 40. The clear
    // colour, the orange picture and the cyan mesh are neither white nor black within 10, so a
    // match comes from the text.
    for (int y = 200; y < 240; ++y)
        for (int x = 60; x < 200; ++x) {
            white = white || colourNear(pixel(x, y), 0xFFFFFFFF, 10);
            black = black || colourNear(pixel(x, y), 0xFF000000, 10);
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(black);
}
