// File scrambling: keys from the engine's generator, and a reader that stops at the buffer's end.
#include "engine/FileScramble.h"

#include "engine/CEngine.h"

#include <gtest/gtest.h>

// Checks that ScrambleKey::draw takes length, position and bytes from the engine's generator in
// that order, and that CScrambleReader restores what CScrambleWriter stored. The first test runs
// an equally seeded CRandom beside the engine's; the second reads fields back in the order
// written, then tries a shortened file.
TEST(FileScrambleTest, KeysComeFromTheEngineGeneratorInFileOrder)
{
    CEngine::get().getRandom().setSeed(99);
    CRandom replica(99);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const ScrambleKey key = ScrambleKey::draw();
        // Lengths run from 32 to 255. One extra or misplaced draw would shift all the comparisons
        // after it.
        const std::uint32_t length = 32 + replica.random(224);
        ASSERT_EQ(key.bytes.size(), length);
        ASSERT_EQ(key.position, replica.random(length));
        for (std::uint8_t byte : key.bytes)
            ASSERT_EQ(byte, replica.random(256));
    }
}

TEST(FileScrambleTest, ReaderUndoesTheWriterAcrossTheKeyEndAndStopsAtTheBufferEnd)
{
    ScrambleKey key;
    key.bytes.assign(32, 0);
    for (std::size_t i = 0; i < key.bytes.size(); ++i)
        key.bytes[i] = static_cast<std::uint8_t>(250 + i);   // sums wrap past 255
    key.position = 30;                                      // the position wraps inside the first field
    std::string file;
    CScrambleWriter writer(file, key);
    writer.putInt32(-123456789);
    writer.putText("ABC\xff");
    writer.putFloat(-0.5f);
    // 8 bytes of head, 32 of key, the integer, the text as a 4-byte length plus 4 characters, and
    // the float: 56 in all.
    ASSERT_EQ(file.size(), 8u + 32u + 4u + 8u + 4u);
    EXPECT_NE(file.substr(40, 4), std::string("\xeb\x32\xa4\xf8", 4)) << "the integer is stored scrambled";

    CScrambleReader reader(file);
    std::int32_t number = 0, length = 0;
    char text[4];
    float real = 0.0f;
    ASSERT_TRUE(reader.readHead());
    ASSERT_TRUE(reader.getInt32(number));
    ASSERT_TRUE(reader.getInt32(length));
    ASSERT_TRUE(reader.getBytes(text, sizeof text));
    ASSERT_TRUE(reader.getFloat(real));
    EXPECT_EQ(number, -123456789);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(text, 4), "ABC\xff");
    EXPECT_EQ(real, -0.5f);
    EXPECT_EQ(reader.remaining(), 0u);

    std::uint8_t byte = 0;
    EXPECT_FALSE(reader.getBytes(&byte, 1));
    // 42 bytes leave two after the 40 of head and key, half an integer. The later one-byte read
    // would fit, yet must fail too.
    CScrambleReader cut(std::string_view(file).substr(0, 42));
    ASSERT_TRUE(cut.readHead());
    EXPECT_FALSE(cut.getInt32(number));
    EXPECT_EQ(cut.offset(), 40u) << "a short read takes nothing";
    EXPECT_FALSE(cut.getBytes(&byte, 1)) << "a failed reader stays failed";
}
