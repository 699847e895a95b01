// The volume rules: sound volumes, the master volume and their gains.
#include "audio/AudioVolume.h"

#include <gtest/gtest.h>

// Checks the two scales from percent to hundredths of a decibel, and the step from there to a
// linear gain. Both scales run over 3333 hundredths and drop the fraction, so 50 gives -1666 and
// not -1667. They part at the ends: 0 is silence for a sound but -3333 for the master volume.
TEST(AudioVolumeTest, SoundVolumesBecomeAttenuations)
{
    struct Case { int volume; std::int32_t attenuation; };
    const Case cases[] = {
        { 100,      0 },
        {  50,  -1666 },
        {   1,  -3299 },
        {   0, -10000 },   // silence, not the -3333 of the formula
        {  -5, -10000 },
        { 150,      0 },   // never louder than full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(attenuationForVolume(c.volume), c.attenuation);
    }
}

TEST(AudioVolumeTest, MasterVolumeOutsideItsRangeCountsAsFull)
{
    struct Case { int volume; std::int32_t attenuation; };
    const Case cases[] = {
        { 100,     0 },
        { 150,     0 },
        {  -1,     0 },
        {   0, -3333 },
        {  50, -1666 },
        {  99,   -33 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(masterAttenuation(c.volume), c.attenuation);
    }
}

TEST(AudioVolumeTest, GainFollowsHundredthsOfDecibels)
{
    EXPECT_FLOAT_EQ(gainForAttenuation(0.0f), 1.0f);
    // Each 2000 hundredths divide the gain by ten: 10^(-1666 / 2000) is about 0.147.
    EXPECT_NEAR(gainForAttenuation(-1666.0f), 0.147, 0.001);
    EXPECT_NEAR(gainForAttenuation(-2000.0f), 0.1, 1e-6);
    // The formula would still give 0.00001 here; from -10000 down the gain is exactly 0.
    EXPECT_EQ(gainForAttenuation(-10000.0f), 0.0f);
    EXPECT_EQ(gainForAttenuation(-12000.0f), 0.0f);
}
