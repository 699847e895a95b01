// The game's whole media table loads from the built package into real objects: pictures,
// texture pack entries, the glass font, sounds and the video clip object.
#include "app/scene/GameMediaTable.h"
#include "audio/AudioDevice.h"
#include "audio/CAudio.h"
#include "engine/CEngine.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "app/scene/GameLocators.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/CMediaLibrary.h"
#include "media/MediaKind.h"
#include "media/PackageSettings.h"
#include "video/CSoundVideoFactory.h"
#include "video/CVideoClip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GameSceneMediaTest : public ::testing::Test {
protected:
    // The order matters: the working folder is changed first, then the devices are opened, then
    // the package and the factory are set, because loading media in the tests relies on all of
    // them.
    void SetUp() override
    {
        if (!CX11Window::isDisplayAvailable())
            GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
        const std::string package = std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";
        ASSERT_TRUE(fs::exists(package)) << package << " is made by the default build";
        // An empty working folder, so that only the package can answer.
        m_previous = fs::current_path();
        // The process number in the folder's name keeps test programs that run side by side out of
        // each other's way.
        m_scratch = fs::temp_directory_path() / ("game-scene-test-" + std::to_string(::getpid()));
        fs::create_directories(m_scratch);
        fs::current_path(m_scratch);
        CEngine::get().setQuit(false);
        const IntRect rect{0, 0, 512, 768};
        ASSERT_TRUE(CVideoDevice::get().Create(kDeviceOpenGL, 512, 768, 32, false, 0, false, false,
                                               false, &rect));
        ASSERT_TRUE(AudioDevice::get().open(2));
        SetPackageName(package.c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
        // The library makes its objects through this fixture's factory, so TearDown must take the
        // pointer back before the fixture is destroyed.
        CMediaLibrary::get().setFactory(&m_factory);
    }
    void TearDown() override
    {
        // Objects go first, while the factory and the two devices they were made with are still
        // there; the devices close after that.
        CMediaLibrary::get().UnloadAll();
        CMediaLibrary::get().setFactory(nullptr);
        AudioDevice::get().close();
        CVideoDevice::get().Close();
        SetPackageName(nullptr);
        SetPackagePassword(nullptr);
        // TearDown also runs when SetUp skips for want of a display. The previous folder is still
        // empty then, and setting it as the current path would throw.
        if (!m_previous.empty())
            fs::current_path(m_previous);
        // Removed last, after the process has left the folder.
        fs::remove_all(m_scratch);
    }

    // Must stay declared above the factory, which is given its address: members are built in this
    // order and destroyed in reverse.
    CSoundVideoFactory m_soundsAndVideos;
    CGraphicsMediaFactory m_factory{&m_soundsAndVideos};
    fs::path m_previous;
    fs::path m_scratch;
};

} // namespace

TEST_F(GameSceneMediaTest, EveryRowMakesItsObjects)
{
    CMediaLibrary& library = CMediaLibrary::get();
    // Load reports the number of objects made, not of rows, since one row may ask for many
    // instances, as the 64 coins checked below show.
    ASSERT_EQ(library.Load(kGameMediaTable.data(), false), kGameMediaInstances);
    for (const MediaEntry& entry : library.entries()) {
        SCOPED_TRACE(entry.name);
        SCOPED_TRACE(entry.locator);
        ASSERT_NE(entry.object, nullptr);
        // A row whose locator is just the word ".image" asks for an image object without naming a
        // picture, so it must exist but has none to check.
        const bool kindWord = std::strcmp(entry.locator, ".image") == 0;
        if (entry.kind == static_cast<int>(MediaKind::Image) && !kindWord) {
            EXPECT_TRUE(static_cast<CNode2D*>(entry.object)->hasPicture());
        }
    }
    EXPECT_EQ(library.CountOf("PoundSignAnimation"), 64);
    EXPECT_NE(library.Lookup("Sound#BombExplode", 7), nullptr);

    auto* font = static_cast<CText2D*>(library.Lookup("Glass#FontNo1", 0));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isReady()) << "the glass font's face is found by its family name in FLAMENN.TTF";
    // Measure fills in the text width, which stays above zero only if the face really yields
    // glyphs.
    font->Measure("%s", "CREDIT 12.50");
    EXPECT_GT(font->m_textWidth, 0);
}

TEST_F(GameSceneMediaTest, ReelModelsLoadWithAFaceMaterialPerStop)
{
    CNode3D reel;
    ASSERT_TRUE(reel.LoadMesh(GameLocators::kReelModel, nullptr, GetPackagePassword(), false));
    // A set, so that two stops answered by the same material shrink it and fail the size check,
    // even when each lookup succeeds by itself.
    std::set<int> faces;
    // Stops are counted from 1 in the material names, so the last stop is included.
    for (int stop = 1; stop <= GameLocators::kReelFaces; ++stop) {
        char name[16];
        std::snprintf(name, sizeof name, GameLocators::kReelFaceFormat, stop);
        SCOPED_TRACE(name);
        const int material = reel.FindMaterial(name, 0);
        EXPECT_GE(material, 0);
        faces.insert(material);
    }
    EXPECT_EQ(faces.size(), static_cast<std::size_t>(GameLocators::kReelFaces)) << "one material per stop";
    CNode3D blurred;
    EXPECT_TRUE(blurred.LoadMesh(GameLocators::kBlurredReelModel, nullptr, GetPackagePassword(), false));
}

TEST_F(GameSceneMediaTest, ClipsOpenFromThePackageInMemory)
{
    std::vector<const char*> clips{GameLocators::kYouHaveWonClip, GameLocators::kBonusRepeatClip,
                                   GameLocators::kTorbelleBoardClip};
    // The feature entry clips join the three fixed ones, so all of them are held to the same 1024
    // by 768 size.
    clips.insert(clips.end(), GameLocators::kFeatureEntryClips.begin(), GameLocators::kFeatureEntryClips.end());
    for (const char* locator : clips) {
        SCOPED_TRACE(locator);
        CVideoClip clip;
        ASSERT_TRUE(clip.Open(locator, true, GetPackagePassword()));
        EXPECT_EQ(clip.getKind(), CVideoClip::Kind::Avi);
        EXPECT_EQ(clip.getWidth(), 1024);
        EXPECT_EQ(clip.getHeight(), 768);
    }
    CVideoClip board;
    ASSERT_TRUE(board.Open(GameLocators::kTorbelleBoardClip, true, GetPackagePassword()));
    EXPECT_GE(board.getFrameCount(), GameLocators::kTorbelleBoardFrames);
    // Frames count from 0, so reaching the last segment needs at least as many frames as there are
    // segments.
    EXPECT_TRUE(board.Seek(GameLocators::kTorbelleBoardFrames - 1)) << "the centre segment's frame";
}
