// The message line of live attract on the manual clock: the cycle's entries and their times at
// 40 ms frames, and the amount still needed while there is credit.
#include "app/attract/AttractMessages.h"
#include "engine/CClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kFrameMs = 40;

class AttractMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { CClock::setManual(true); }
    void TearDown() override { CClock::setManual(false); }
};

struct Shown {
    std::int64_t atMs;
    std::string text;
};

} // namespace

// Each entry stays its seconds, give or take a frame (a deadline is seen at the first frame past
// it); entry 24 clears the line and entry 0 follows at the next frame.
TEST_F(AttractMessagesTest, CycleShowsEachEntryForItsTime)
{
    AttractMessageLine line;
    std::vector<Shown> shown;
    std::int64_t nowMs = 0;
    for (int frame = 0; frame < 2000 && shown.size() < kAttractMessages.size() + 2; ++frame) {
        if (line.step(0, 50))
            shown.push_back({ nowMs, line.text() });
        CClock::advanceMs(kFrameMs);
        nowMs += kFrameMs;
    }
    ASSERT_EQ(shown.size(), kAttractMessages.size() + 2);
    EXPECT_EQ(shown[0].atMs, 0) << "the first entry comes at once";
    for (std::size_t i = 0; i < kAttractMessages.size(); ++i) {
        SCOPED_TRACE(i);
        const AttractMessage& entry = kAttractMessages[i];
        EXPECT_EQ(shown[i].text, entry.text ? entry.text : "");
        const std::int64_t lastedMs = shown[i + 1].atMs - shown[i].atMs;
        EXPECT_GE(lastedMs, static_cast<std::int64_t>(entry.seconds * 1000));
        EXPECT_LE(lastedMs, static_cast<std::int64_t>(entry.seconds * 1000) + kFrameMs);
    }
    EXPECT_EQ(shown[17].text, "B E L L E");
    EXPECT_EQ(shown[18].atMs - shown[17].atMs, 160) << "0.125 s is seen at the fourth frame";
    EXPECT_EQ(shown[24].text, "");
    EXPECT_EQ(shown[25].atMs - shown[24].atMs, kFrameMs);
    EXPECT_EQ(shown[25].text, "TORBELLE");
    EXPECT_EQ(shown[26].text, "");
}

TEST_F(AttractMessagesTest, CreditAsksForTheRestOfThePrice)
{
    AttractMessageLine line;
    ASSERT_TRUE(line.step(20, 50));
    EXPECT_STREQ(line.text(), "INSERT 30p FOR CREDIT");
    CClock::advanceMs(kFrameMs);
    EXPECT_FALSE(line.step(20, 50)) << "the same amount stays on the line";
    EXPECT_EQ(line.position(), 0) << "the cycle waits";
    ASSERT_TRUE(line.step(30, 100));
    EXPECT_STREQ(line.text(), "INSERT 70p FOR CREDIT");
    ASSERT_TRUE(line.step(0, 100));
    EXPECT_STREQ(line.text(), "TORBELLE") << "without credit the cycle goes on where it was";
    EXPECT_EQ(line.position(), 1);
    ASSERT_TRUE(line.step(30, 100)) << "asked again after the cycle showed something";
    EXPECT_STREQ(line.text(), "INSERT 70p FOR CREDIT");
}
