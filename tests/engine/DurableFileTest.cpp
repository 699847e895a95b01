// Whole-file rewrites through a temporary file.
#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(DurableFileTest, ReplacesContentsAndLeavesNoTemporary)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("durable-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "Save.dat").string();
    ASSERT_TRUE(writeFileDurably(path, "old"));
    ASSERT_TRUE(writeFileDurably(path, std::string("new\0bytes", 9)));
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, std::string("new\0bytes", 9));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_FALSE(writeFileDurably((folder / "missing" / "x").string(), "x"));
    EXPECT_FALSE(readWholeFile((folder / "missing" / "x").string(), bytes));
    fs::remove_all(folder);
}
