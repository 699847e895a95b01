// The minimal standard generator and the helpers built on it.
#include "engine/CRandom.h"
#include "engine/Money.h"

#include <gtest/gtest.h>

#include <array>

// Starting from 1, the generator's state after 10000 steps is the published check value for
// multiplier 16807 and modulus 2147483647. The state is compared because the drawn values are
// scaled to a range.
TEST(CRandomTest, MinimalStandardCheckValue)
{
    CRandom generator(1);
    for (int i = 0; i < 10000; ++i)
        generator.random(0x7FFFFFFF);
    EXPECT_EQ(generator.getState(), 1043618065u);
}

TEST(CRandomTest, AgreesWith64BitArithmetic)
{
    std::uint64_t reference = 48271;
    CRandom generator(48271);
    for (int i = 0; i < 100000; ++i) {
        // The state stays below 2^31, so the product stays below 2^46 and cannot overflow 64 bits.
        reference = reference * 16807 % 2147483647;
        generator.random(1u << 31);
        ASSERT_EQ(generator.getState(), reference) << "draw " << i;
    }
}

TEST(CRandomTest, DrawsTakenTogetherAreTheSingleDraws)
{
    // Seeds at the ends of the state range, where the folds of the longer products carry.
    for (const std::uint32_t seed : { 1u, 2u, 16807u, 0x7FFFFFFEu, 0x7FFFFFFFu + 5u, 0xFFFFFFFFu, 20250611u }) {
        SCOPED_TRACE(seed);
        CRandom single(seed);
        CRandom together(seed);
        for (int i = 0; i < 20000; ++i) {
            // The range changes with each pass, so small and nearly full-width scaling are both
            // compared.
            const std::uint32_t n = i % 3 == 0 ? 16u : i % 3 == 1 ? 100u : 0x7FFFFFFFu;
            const std::array<std::uint32_t, 3> drawn = together.randomEach<3>(n);
            for (const std::uint32_t value : drawn)
                ASSERT_EQ(value, single.random(n)) << "draw " << i;
            ASSERT_EQ(together.getState(), single.getState());
            // One extra draw from each generator shows that single draws can follow a joint one
            // without the sequences parting.
            ASSERT_EQ(together.random(7), single.random(7));
        }
        EXPECT_EQ(together.randomEach<2>(0), (std::array<std::uint32_t, 2>{})) << "a zero range draws nothing";
        EXPECT_EQ(together.getState(), single.getState());
    }
}

// A zero range returns 0 and leaves the state alone, so such a call does not shift later draws.
// Seed 0 is replaced by 1 because multiplying zero gives zero again.
TEST(CRandomTest, ZeroRangeDoesNotAdvance)
{
    CRandom generator(7);
    EXPECT_EQ(generator.random(0), 0u);
    EXPECT_EQ(generator.getState(), 7u);
    EXPECT_EQ(CRandom(0).getState(), 1u) << "a zero seed would stick at zero";
}

TEST(CRandomTest, RandomRealAndChanceStayInRange)
{
    CRandom generator(12345);
    for (int i = 0; i < 10000; ++i) {
        const float value = generator.randomReal(2.0f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.999f);
    }
    int hits = 0;
    // The argument is a percentage: 30 should hit about 3000 times in 10000. The seed is fixed, so
    // the count is the same on every run.
    for (int i = 0; i < 10000; ++i)
        hits += generator.chance(30) ? 1 : 0;
    EXPECT_NEAR(hits, 3000, 300);
    EXPECT_FALSE(generator.chance(0));
    EXPECT_TRUE(generator.chance(100));
}

TEST(MoneyTest, PoundsAndPence)
{
    struct Case { long pence; const char* shown; };
    // Pence are padded to two digits, and a negative amount carries one sign in front: -150 is
    // "-1.50", not "-1.-50".
    const Case cases[] = { { 0, "0.00" }, { 5, "0.05" }, { 50, "0.50" }, { 200, "2.00" }, { 123456, "1234.56" }, { -150, "-1.50" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pence);
        EXPECT_EQ(formatMoney(c.pence), c.shown);
    }
}
