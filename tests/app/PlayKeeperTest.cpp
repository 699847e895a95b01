// The keeper's own file through a whole play: a "Play.dat" that a power cut damaged gives way to
// its last good copy, which holds the play one step before, so the play is still restored.
#include "tests/app/PlayHarness.h"

#include "app/PlayKeeper.h"
#include "engine/CEngine.h"
#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace playtest;

TEST(PlayKeeperTest, ADamagedPlayFileGivesWayToItsLastGoodCopy)
{
    IdleHarness harness;
    ASSERT_TRUE(harness.playToDecision(kRowMixed7s));
    PlayKeeper& keeper = harness.game().keeper();
    ASSERT_TRUE(keeper.isPlayInProgress());
    const std::int32_t playId = keeper.current().playId;
    const std::string path = CEngine::get().variablesFolder() + "/Play.dat";
    ASSERT_TRUE(std::filesystem::exists(previousCopyPath(path)));
    std::filesystem::resize_file(path, 10);

    keeper.load();
    EXPECT_TRUE(keeper.isPlayInProgress()) << "the copy one step older still holds the play";
    EXPECT_EQ(keeper.current().playId, playId);
    EXPECT_NE(CEngine::get().getLastErrorLine().find("using its last good copy"), std::string::npos)
        << CEngine::get().getLastErrorLine();

    std::filesystem::resize_file(previousCopyPath(path), 0);
    std::filesystem::resize_file(path, 10);
    keeper.load();
    EXPECT_FALSE(keeper.isPlayInProgress()) << "nothing readable: no play, and no crash";
}
