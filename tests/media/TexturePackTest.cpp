// Texture pack indexes: line matching, field parsing, where the index comes from.
#include "media/TexturePack.h"

#include "media/CRarWriter.h"
#include "media/PackageSettings.h"
#include "media/RarPackage.h"

#include "MediaTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TexturePackEntry parsed(const std::string& index, const char* name, const char* prefix, bool& found)
{
    TexturePackEntry entry;
    found = parseTexturePackIndex(index.data(), index.size(), name, prefix, entry);
    return entry;
}

} // namespace

TEST(TexturePackTest, ParsesTheFirstLineThatBeginsWithTheName)
{
    const std::string index =
        "gamble.tga.old Old.tga 9 9 9 9 0 0 0 0 1\r\n"
        "gamble.tga Sheet1.tga, 10,20 ,30,40  0.5 0.5 1 1  1\r"
        "exchange.tga\tSheet2.tga\t1\t2\n"
        "short.tga\n"
        "2 POUND SPIN_00003.tga Coins.tga 5 6 7 8 0 0 0 0 0\n";
    struct Case {
        const char* name; bool found; const char* sheet; int left, top, right, bottom; bool rotated;
    };
    const Case cases[] = {
        { "gamble.tga.old",         true,  "Old.tga",    9, 9, 9, 9,   true },
        // The longer name's line comes first and is taken; its fields are read from just after
        // the wanted name, so the rest of the longer name becomes the sheet token.
        { "gamble.tga",             true,  ".old",       0, 9, 9, 9,   false },
        { "EXCHANGE.TGA",           true,  "Sheet2.tga", 1, 2, 0, 0,   false },   // short line: the rest stays zero
        { "short.tga",              true,  "",           0, 0, 0, 0,   false },
        { "2 POUND SPIN_00003.tga", true,  "Coins.tga",  5, 6, 7, 8,   false },   // names may hold spaces
        { "missing.tga",            false, "",           0, 0, 0, 0,   false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        const TexturePackEntry entry = parsed(index, c.name, "", found);
        EXPECT_EQ(found, c.found);
        EXPECT_STREQ(entry.sheetLocator, c.sheet);
        EXPECT_EQ(entry.left, c.left);
        EXPECT_EQ(entry.top, c.top);
        EXPECT_EQ(entry.right, c.right);
        EXPECT_EQ(entry.bottom, c.bottom);
        EXPECT_EQ(entry.rotated, c.rotated);
    }
    bool found = false;
    EXPECT_STREQ(parsed(index, "exchange.tga", "data2.vmz", found).sheetLocator, "data2.vmz::Sheet2.tga");
}

TEST(TexturePackTest, OverlongLinesAndTokensStayInBounds)
{
    const std::string longSheet(5000, 's');
    const std::string index = "far.tga " + longSheet + " 1 2 3 4\n" + std::string(3000, 'x') + "near.tga\nnear.tga A.tga 7\n";
    bool found = false;
    TexturePackEntry entry = parsed(index, "far.tga", "", found);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::strlen(entry.sheetLocator), sizeof entry.sheetLocator - 1);
    // The tail of an overlong line is not a line of its own.
    entry = parsed(index, "near.tga", "", found);
    ASSERT_TRUE(found);
    EXPECT_STREQ(entry.sheetLocator, "A.tga");
    EXPECT_EQ(entry.left, 7);
}

TEST(TexturePackTest, IndexFromDiskElseFromTheDefaultPackage)
{
    TempFolder folder;
    const std::string index = "exchange.tga Exchange_Sheet.tga 1 2 3 4 0 0 0 0 0\n";
    CRarWriter writer;
    RarWriteOptions options;
    options.kdfCount = 8;
    const std::string package = folder / "data2.vmz";
    ASSERT_TRUE(writer.open(package, "pw", options));
    ASSERT_TRUE(writer.addFile(folder / "Texpack.tid", bytesOf(index), 0));
    ASSERT_TRUE(writer.finish());
    SetPackageName(package.c_str());
    SetPackagePassword("pw");
    clearPackageCaches();

    const std::string locator = folder / "Texpack.tid>>exchange.tga";
    TexturePackEntry entry;
    ASSERT_TRUE(ReadTexturePackEntry(locator.c_str(), entry));
    EXPECT_EQ(std::string(entry.sheetLocator), package + "::Exchange_Sheet.tga");
    EXPECT_EQ(std::string(entry.indexPath), folder / "Texpack.tid");
    EXPECT_STREQ(entry.entryName, "exchange.tga");
    EXPECT_EQ(entry.right, 3);

    // A loose index wins, and its sheet token stays as written.
    writeTestFile(folder / "Texpack.tid", "exchange.tga Loose.tga 5 6 7 8 0 0 0 0 1\n");
    ASSERT_TRUE(ReadTexturePackEntry(locator.c_str()));
    EXPECT_STREQ(sharedTexturePackEntry().sheetLocator, "Loose.tga");
    EXPECT_TRUE(sharedTexturePackEntry().rotated);

    struct Case { std::string locator; bool found; };
    const Case cases[] = {
        { folder / "Texpack.TID>>exchange.tga", true },    // found on disk without regard to case
        { folder / "Texpack.Tid>>exchange.tga", false },   // mixed case is no separator at all
        { folder / "Texpack.tid>>missing.tga",  false },
        { folder / "Texpack.tid>>" + std::string(260, 'n'), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator);
        EXPECT_EQ(ReadTexturePackEntry(c.locator.c_str(), entry), c.found);
    }
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
}
