// Whole-file rewrites through a temporary file, and keeping a file aside under a dated name.
#include "engine/DurableFile.h"
#include "engine/KeepAside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder named after the process id, so test programs running at the same
// time do not share files. Tests within one process reuse the name, which is why the folder is
// emptied before and after each.
class DurableFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("durable-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Counts the folder's direct entries; a default-constructed iterator marks the end. Tests use
    // it to notice temporaries left behind.
    std::size_t fileCount() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    }

    fs::path m_folder;
};

} // namespace

TEST_F(DurableFileTest, ReplacesContentsAndLeavesNoTemporary)
{
    const std::string path = (m_folder / "Save.dat").string();
    ASSERT_TRUE(writeFileDurably(path, "old"));
    // The length is given because a string built from the literal alone would stop at the zero
    // byte; 3 + 1 + 5 = 9 bytes must come back.
    ASSERT_TRUE(writeFileDurably(path, std::string("new\0bytes", 9)));
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, std::string("new\0bytes", 9));
    ASSERT_TRUE(readWholeFile(previousCopyPath(path), bytes));
    EXPECT_EQ(bytes, "old") << "the replaced contents stay as the last good copy";
    EXPECT_EQ(fileCount(), 2u) << "the file and its last good copy, no temporary";
    // Other users must still be able to read the file after the rewrite, which a temporary
    // readable only by its owner would prevent once renamed. The result also depends on the umask
    // of the test run.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::others_read);
    // A missing parent folder is not created; both writing and reading report failure.
    EXPECT_FALSE(writeFileDurably((m_folder / "missing" / "x").string(), "x"));
    EXPECT_FALSE(readWholeFile((m_folder / "missing" / "x").string(), bytes));
}

TEST_F(DurableFileTest, TheFirstWriteHasNoLastGoodCopy)
{
    const std::string path = (m_folder / "Play.dat").string();
    ASSERT_TRUE(writeFileDurably(path, "first"));
    EXPECT_FALSE(fs::exists(previousCopyPath(path)));
    EXPECT_EQ(fileCount(), 1u);
}

// Unlike writeFileDurably, createFileDurably refuses an existing name and leaves its contents
// alone. errno tells this case, EEXIST, from other failures, so it has to be checked before
// another call can change it.
TEST_F(DurableFileTest, CreatingNeverWritesOverAFile)
{
    const std::string path = (m_folder / "Journal.dat.unread-1").string();
    ASSERT_TRUE(createFileDurably(path, "kept"));
    EXPECT_FALSE(createFileDurably(path, "other"));
    EXPECT_EQ(errno, EEXIST);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_FALSE(createFileDurably((m_folder / "missing" / "x").string(), "x"));
}

// Only the failure and its errno are checked: EISDIR for a folder, EINVAL for a fifo.
TEST_F(DurableFileTest, ReadingAFolderOrAFifoFailsAtOnce)
{
    std::string bytes;
    EXPECT_FALSE(readWholeFile(m_folder.string(), bytes));
    EXPECT_EQ(errno, EISDIR);
    const std::string fifo = (m_folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(readWholeFile(fifo, bytes));   // no writer: a blocking open would wait forever
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(DurableFileTest, TwoWritersAtOnceNeverTearTheFile)
{
    const std::string path = (m_folder / "Journal.dat").string();
    // The two contents differ in both letter and length, so a mixed or shortened file equals
    // neither.
    const std::string contents[2] = { std::string(64 * 1024, 'a'), std::string(48 * 1024, 'b') };
    // The file must exist before the reader starts, because a failed read also counts as torn.
    ASSERT_TRUE(writeFileDurably(path, contents[0]));
    std::atomic<int> failedWrites{0};
    std::atomic<bool> writing{true};
    std::atomic<int> tornReads{0};
    std::atomic<int> reads{0};
    {
        // The reader loops on the writing flag and takes no stop token, so the jthread
        // destructor's stop request alone would not end it.
        std::jthread reader([&] {
            std::string bytes;
            while (writing.load()) {
                if (!readWholeFile(path, bytes) || (bytes != contents[0] && bytes != contents[1]))
                    ++tornReads;
                ++reads;
            }
        });
        std::jthread writers[2] = {
            std::jthread([&] { for (int i = 0; i < 200; ++i) failedWrites += !writeFileDurably(path, contents[0]); }),
            std::jthread([&] { for (int i = 0; i < 200; ++i) failedWrites += !writeFileDurably(path, contents[1]); }),
        };
        // Both writers finish before the flag is cleared, so reading covers the whole contest. The
        // reader is then joined at the closing brace, and the counters are final when checked
        // below.
        for (std::jthread& writer : writers)
            writer.join();
        writing = false;
    }
    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_EQ(tornReads.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ(fileCount(), 2u) << "every temporary was renamed into place, beside the last good copy";
    std::string previous;
    ASSERT_TRUE(readWholeFile(previousCopyPath(path), previous));
    // Either writer may have been replaced last, so both contents are acceptable, but the last
    // good copy must be whole too.
    EXPECT_TRUE(previous == contents[0] || previous == contents[1]);
}

TEST_F(DurableFileTest, KeepsAFileAsideUnderADatedNameWithoutReplacingAnything)
{
    const std::string path = (m_folder / "Journal.dat").string();
    std::string kept;
    // A missing file counts as success with an empty name, so callers can tell "nothing to keep"
    // from a failure.
    EXPECT_TRUE(keepFileAside(path, kept));
    EXPECT_EQ(kept, "") << "nothing there, nothing to keep";

    ASSERT_TRUE(writeFileDurably(path, "first"));
    ASSERT_TRUE(keepFileAside(path, kept));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the dated ending open.
    EXPECT_EQ(kept.rfind(path + ".unread-", 0), 0u) << kept;
    ASSERT_TRUE(writeFileDurably(path, "second"));
    std::string again;
    ASSERT_TRUE(keepFileAside(path, again));   // within the same second: a numbered name
    EXPECT_NE(again, kept);

    // The first kept file must still hold "first" although the original was rewritten and a second
    // one was kept after it.
    std::string bytes;
    ASSERT_TRUE(readWholeFile(kept, bytes));
    EXPECT_EQ(bytes, "first");
    ASSERT_TRUE(readWholeFile(again, bytes));
    EXPECT_EQ(bytes, "second");
    ASSERT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, "second") << "the file itself stays until a save replaces it";
}
