// The built-in option block: layout, scrambling, the shipped values and finding it in a program file.
#include "settings/COptionBlock.h"

#include "engine/DurableFile.h"

#include <gtest/gtest.h>

namespace {

// Checks a binary block that holds a counted list of length-prefixed, scrambled values between a
// start and an end signature. Most tests build a block from these four values, which cover a
// single byte, an empty value, bytes with NUL and 0xff, and plain text, then parse it back or
// damage it first. A parsed block is applied to a buffer passed in with each call, so the same
// buffer must be used for reading and writing. Two tests look at the block compiled into this
// program, in memory and in the executable file.
const std::vector<std::string> kValues = {std::string(1, '\x07'), "", std::string("\x00\xff\x10", 3), "abc"};

TEST(COptionBlockTest, BuildsAndReadsBackLayout)
{
    const std::string bytes = COptionBlock::build(kValues);
    // Each of the four entries has a two-byte length before its data, so 8 + 7 = 15 bytes stand
    // between the header and the end signature.
    ASSERT_EQ(bytes.size(), COptionBlock::kHeaderLength + 4 * 2 + 1 + 0 + 3 + 3 + COptionBlock::kEndSignatureLength);
    EXPECT_EQ(bytes.substr(0, 70), COptionBlock::startSignature());
    EXPECT_EQ(static_cast<unsigned char>(bytes[71]), 4);   // count byte after the filler
    // Entries start at 72: the first takes 2 + 1 bytes, the empty second takes 2, so the third
    // length stands at 77.
    EXPECT_EQ(bytes.substr(72 + 2 + 1 + 2, 2), std::string("\x03\x00", 2));   // third entry's length, little-endian
    EXPECT_EQ(bytes.substr(bytes.size() - 30), COptionBlock::endSignature());
    EXPECT_EQ(bytes.find("abc"), std::string::npos);   // values are stored scrambled

    const std::optional<COptionBlock> block = COptionBlock::parse(bytes, 0);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->hasEndSignature());
    EXPECT_EQ(block->getCount(), 4);
    EXPECT_EQ(block->values(bytes), kValues);
}

TEST(COptionBlockTest, ShipsTheMachineConfiguration)
{
    const std::string own = COptionBlock::ownBytes();
    const std::optional<COptionBlock> block = COptionBlock::parse(own, 0);
    ASSERT_TRUE(block);
    // Each value is one NUL byte and not an empty string, so every entry has length 1.
    std::vector<std::string> expected(11, std::string(1, '\0'));
    expected[0][0] = 7;
    expected[2][0] = 1;
    EXPECT_EQ(block->values(own), expected);
    // Building the same values again gives identical bytes, so neither the filler nor the
    // scrambling may vary between runs.
    EXPECT_EQ(own, COptionBlock::build(expected));
}

TEST(COptionBlockTest, EndSignatureBeforeCountEndsList)
{
    std::string bytes = COptionBlock::build(kValues);
    bytes[71] = 9;   // claims more entries than stand before the end signature
    const std::optional<COptionBlock> block = COptionBlock::parse(bytes, 0);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->getCount(), 9);
    EXPECT_EQ(block->values(bytes), kValues);
}

TEST(COptionBlockTest, RejectsTruncatedOrMissingBlock)
{
    const std::string bytes = COptionBlock::build(kValues);
    const std::size_t entriesEnd = bytes.size() - COptionBlock::kEndSignatureLength;
    // Every cut that loses at least one byte of the header or entries must be refused.
    for (std::size_t length = 0; length < entriesEnd; ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(COptionBlock::parse(bytes.substr(0, length), 0));
    }
    // The start signature must stand exactly at the given offset; parse does not search for it.
    EXPECT_FALSE(COptionBlock::parse("x" + bytes, 0));
    EXPECT_TRUE(COptionBlock::findAll(bytes.substr(0, bytes.size() - 1)).empty());   // end signature cut
}

TEST(COptionBlockTest, WriteValuesKeepsLengths)
{
    std::string bytes = COptionBlock::build(kValues);
    const COptionBlock block = *COptionBlock::parse(bytes, 0);
    std::vector<std::string> changed = kValues;
    changed[3] = "xyz";
    ASSERT_TRUE(block.writeValues(bytes, changed));
    EXPECT_EQ(block.values(bytes), changed);

    const std::string before = bytes;
    changed[3] = "longer";
    EXPECT_FALSE(block.writeValues(bytes, changed));
    // Dropping the over-long value leaves three that fit, so now only the count is wrong.
    changed.pop_back();
    EXPECT_FALSE(block.writeValues(bytes, changed));
    // A refused write must leave the buffer untouched, including the entries before the one that
    // does not fit.
    EXPECT_EQ(bytes, before);
}

TEST(COptionBlockTest, ProgramFileHoldsExactlyOneBlock)
{
    std::string program;
    ASSERT_TRUE(readWholeFile("/proc/self/exe", program));
    const std::vector<std::size_t> starts = COptionBlock::findAll(program);
    ASSERT_EQ(starts.size(), 1u);
    // The signature text stands nowhere else, so a search of the file cannot pick a stray copy.
    EXPECT_EQ(program.find(COptionBlock::startSignature(), starts[0] + 1), std::string::npos);
    EXPECT_EQ(program.find(COptionBlock::startSignature()), starts[0]);
    const COptionBlock block = *COptionBlock::parse(program, starts[0]);
    const std::string own = COptionBlock::ownBytes();
    EXPECT_EQ(block.values(program), COptionBlock::parse(own, 0)->values(own));
}

} // namespace
