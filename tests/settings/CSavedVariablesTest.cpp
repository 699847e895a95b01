// "Save.dat": the game's 232-byte block layout, short and missing files.
#include "settings/CSavedVariables.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The four game blocks as the reels, the payout cycles and the identity check hold them.
struct GameBlocks {
    // The four members take 12, 104, 104 and 12 bytes, 232 together, in the order in which they
    // stand in the file.
    std::int32_t stops[3];
    std::int32_t cycles[26];
    std::int32_t initial[26];
    SavedIdentity identity;

    // Different bases give different values in every block, so a block that was not loaded, or was
    // loaded into the wrong place, shows. Base 7 gives stops 7 to 9, cycles 700 to 725, initial
    // -700 to -725 and the identity 85.5, 350, 10007.
    void fill(std::int32_t base)
    {
        for (int i = 0; i < 3; ++i)
            stops[i] = base + i;
        for (int i = 0; i < 26; ++i) {
            cycles[i] = base * 100 + i;
            initial[i] = -(base * 100 + i);
        }
        identity = { 78.5f + static_cast<float>(base), 50 * base, 10000 + base };
    }
    // The order of these calls is the order of the bytes in the file. Loading writes straight into
    // the registered members, so this object must outlive its use through saved.
    void registerWith(CSavedVariables& saved)
    {
        saved.addBlock(stops);
        saved.addBlock(cycles);
        saved.addBlock(initial);
        saved.addBlock(identity);
    }
};

// Puts the value together from the lowest byte up, whatever the byte order of the machine.
// Unsigned bytes keep a high byte from spreading its sign, and the cast of b[3] keeps its top bit
// out of a signed shift: 44 FD FF FF gives -700.
std::int32_t int32At(const std::string& bytes, std::size_t offset)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

class CSavedVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("saved-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // The engine is shared by all tests in the process, so its path is kept here and put back
        // in TearDown.
        m_previousPath = CEngine::get().getPlatformVariablesPath();
        CEngine::get().setPlatformVariablesPath(m_folder.string());
        m_blocks.fill(7);
        m_blocks.registerWith(m_saved);
    }
    void TearDown() override
    {
        CEngine::get().setPlatformVariablesPath(m_previousPath);
        fs::remove_all(m_folder);
    }
    std::string path() const { return (m_folder / "Save.dat").string(); }

    fs::path m_folder;
    std::string m_previousPath;
    CSavedVariables m_saved;
    GameBlocks m_blocks {};
};

} // namespace

TEST_F(CSavedVariablesTest, WritesTheDocumentedLayoutByteForByte)
{
    ASSERT_TRUE(m_saved.matchesGameLayout());
    ASSERT_TRUE(m_saved.saveSaved());
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path(), bytes));
    ASSERT_EQ(bytes.size(), 232u);
    // Decoded by offset alone, independently of the structures above.
    EXPECT_EQ(int32At(bytes, 0), 7);
    EXPECT_EQ(int32At(bytes, 8), 9);
    EXPECT_EQ(int32At(bytes, 12), 700);            // live cycleCount
    // The offset is 112: 12 for the stops, 8 before the records, three records of 24, then 20.
    // That is word 25 of the cycles, the last one.
    EXPECT_EQ(int32At(bytes, 12 + 8 + 3 * 24 + 20), 725);  // live record 3, featureBank
    EXPECT_EQ(int32At(bytes, 116), -700);          // initial cycleCount
    float rtp = 0;
    std::memcpy(&rtp, bytes.data() + 220, 4);
    // 78.5 + 7 has an exact float form, so plain equality holds.
    EXPECT_EQ(rtp, 85.5f);
    EXPECT_EQ(int32At(bytes, 224), 350);
    EXPECT_EQ(int32At(bytes, 228), 10007);

    GameBlocks restored {};
    // Base 1 differs from base 7 in every word, so equality below can come only from the load.
    restored.fill(1);
    CSavedVariables reader;
    restored.registerWith(reader);
    ASSERT_TRUE(reader.loadSaved());
    EXPECT_EQ(std::memcmp(&restored, &m_blocks, sizeof restored), 0);
}

TEST(CSavedVariablesLayoutTest, RecognisesOnlyTheGameLayout)
{
    // Only the sizes matter here, so every block may start at the same buffer; its 232 bytes cover
    // the largest of them.
    std::int32_t words[58] {};
    struct Case { std::size_t sizes[5]; bool matches; };
    const Case cases[] = {
        { { 12, 104, 104, 12,  0 }, true },
        { { 12, 104, 104,  0,  0 }, false },   // identity triple not registered
        { { 12, 104,  12, 104, 0 }, false },   // same total, wrong order
        { { 12, 104, 104, 12, 4 }, false },    // one block too many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sizes));
        CSavedVariables saved;
        for (std::size_t size : c.sizes)
            saved.addBlock(words, size);   // a size of 0 registers nothing
        EXPECT_EQ(saved.matchesGameLayout(), c.matches);
    }
}

TEST_F(CSavedVariablesTest, ShortFileFillsOnlyWhatItCovers)
{
    GameBlocks written {};
    written.fill(3);
    const std::string full = [&] {
        CSavedVariables writer;
        written.registerWith(writer);
        return writer.toBytes();
    }();
    // taken is how many leading bytes must come from the file, and whole is what loadSaved() must
    // return.
    struct Case { std::size_t fileBytes; std::size_t taken; bool whole; };
    const Case cases[] = {
        {   0,   0, false },
        {  12,  12, false },   // only the reel stops
        {  13,  13, false },   // one byte into the live cycle state
        { 116, 116, false },
        { 231, 231, false },
        { 232, 232, true  },
        { 300, 232, true  },   // a longer file: the extra bytes are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        std::string file = full.substr(0, std::min(c.fileBytes, full.size()));
        // Cuts nothing, but pads the 300-byte case with 68 filler bytes that must not reach the
        // blocks.
        file.resize(c.fileBytes, '\x5a');
        fs::remove(previousCopyPath(path()));   // no last good copy to fall back on
        ASSERT_TRUE(writeFileDurably(path(), file));
        // The write may have kept the preceding case's file as the last good copy, and a short
        // load could then be answered from it.
        fs::remove(previousCopyPath(path()));
        m_blocks.fill(7);
        const std::string before = m_saved.toBytes();
        EXPECT_EQ(m_saved.loadSaved(), c.whole);
        const std::string after = m_saved.toBytes();
        EXPECT_EQ(after.substr(0, c.taken), full.substr(0, c.taken));
        // The split may fall inside a value: with 13 bytes, the first live word takes only its low
        // byte from 300 (0x012C) and keeps the rest of 700 (0x02BC), giving 0x022C, or 556.
        EXPECT_EQ(after.substr(c.taken), before.substr(c.taken));
    }
}

TEST_F(CSavedVariablesTest, MissingOrUnreadableFileChangesNothing)
{
    const std::string before = m_saved.toBytes();
    EXPECT_FALSE(m_saved.loadSaved());
    EXPECT_EQ(m_saved.toBytes(), before);

    // A folder can be neither read as a file nor replaced by one, so the load and the save both
    // fail.
    fs::create_directory(path());   // a folder where the file should be
    EXPECT_FALSE(m_saved.loadSaved());
    EXPECT_EQ(m_saved.toBytes(), before);
    EXPECT_FALSE(m_saved.saveSaved());
    EXPECT_NE(CEngine::get().getLastErrorLine().find("CSavedVariables"), std::string::npos);
}
