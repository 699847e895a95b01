// The RAR reader against the archiver's own archives, and the writer against the reader.
#include "media/CRarWriter.h"
#include "media/RarCrypto.h"
#include "media/RarBytes.h"
#include "media/RarIndex.h"
#include "media/RarPackage.h"

#include "MediaTestSupport.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The macro must expand to a string literal, since it is joined to "/rar/" at compile time. The
// trailing slash lets archive names be appended directly.
const std::string kFixtures = TORBELLE_FIXTURES_DIR "/rar/";
// stest1.txt and stest2.txt have the same contents in both RAR 5 archives, so this digest alone
// can't show that the wrong one of the two was read.
const char* const kLines = "2eaebb4c18cdef7f20089f8a2fa3475bc59c2a193f66e2f1513609a4bef13e22";

// An empty password marks a member that needs none, and the wrong-password test skips such rows.
// Size and digest describe the unpacked contents.
struct FixtureMember {
    const char* archive;
    const char* password;
    const char* member;
    std::uint64_t size;
    const char* sha256;
};

// Row order matters. The damage test picks rows 1, 5 and 9 by index, and the rar5-solid.rar rows
// must stay in archive order because they are also read by position.
const FixtureMember kFixtureMembers[] = {
    { "rar5-psw.rar",     "password", "stest1.txt",                 2048,  kLines },
    { "rar5-psw.rar",     "password", "stest2.txt",                 2048,  kLines },
    { "rar5-crc.rar",     "",         "stest1.txt",                 2048,  kLines },
    { "rar5-crc.rar",     "",         "stest2.txt",                 2048,  kLines },
    { "rar4-psw.rar",     "test",     "exe/test.exe",               45056, "8557928804f57ecc340b3bb38b095a3607474ec8deb0076f316fcfe02b562106" },
    { "rar4-psw.rar",     "test",     "jpg/test.jpg",               40372, "b251c7501fb0f55dd4a92feabe0a6f5733bc40a02679498155fae9b30138fc53" },
    { "rar4-psw.rar",     "test",     "тест.txt",                   15498, "4d581d93d369f6e1c9b295ff38d82dabd577f927dfaf0c35818c015c85e322d9" },
    { "rar3-subdirs.rar", "",         "sub/dir1/file1.txt",         6,     "ecdc5536f73bdae8816f0ea40726ef5e9b810d914493075903bb90623d97b1d8" },
    { "rar3-subdirs.rar", "",         "sub/dir2/file2.txt",         6,     "67ee5478eaadb034ba59944eb977797b49ca6aa8d3574587f36ebcbeeb65f70e" },
    { "rar3-subdirs.rar", "",         "sub/with space/long fn.txt", 8,     "e708f3c52269d19a8ac86b5934ff9cf2a80c696cb04a66a435e96f9ca44f7c18" },
    { "rar3-subdirs.rar", "",         "sub/üȵĩöḋè/file.txt",        5,     "8b911a8716b94442f9ca3dff20584048536e4c2f47b8b5bb9096cbd43c3432d5" },
    { "rar5-solid.rar",   "",         "test.bin",                   1200,  "588870a2dade35c2650fbb7898c9a9c7f21fce7c281198604e8d0c9737f2c375" },
    { "rar5-solid.rar",   "",         "test1.bin",                  4096,  "7d89f86f9f69d744ffff3fc043e15bf89fc3ffc134ffcbb31d164a99bb8b67b0" },
    { "rar5-solid.rar",   "",         "test2.bin",                  4096,  "f81e6fceeeab366306b23466bf6bb3aac2875e0906dc20a8652be0696ceb15a2" },
    { "rar5-solid.rar",   "",         "test3.bin",                  4096,  "5e621f2b6ce8fed758c3df8221f994eda55d1e432c7cc4349c34a30ec2e1c43d" },
    { "rar5-solid.rar",   "",         "test4.bin",                  4096,  "2627f40180217252956edb9a426e8d3e344adaf89019d3bccbe04f6c3416dcdd" },
    { "rar5-solid.rar",   "",         "test5.bin",                  4096,  "b0622b648b174abd9c5f3965155bbcc82c642f997ab8949add0a8632bf94e636" },
    { "rar5-solid.rar",   "",         "test6.bin",                  4096,  "0b79ce23670b7c2e5a0d4b62f0de7b0c745522be9ed6a9ec70da6991c2f010f2" },
    { "rar4-solid.rar",   "",         "testfile.png",               87,    "fdda20984cc1591419ec4583e24e72e4dba39d0b96608253f853a2dfb238ad1a" },
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RarPackageTest : public ::testing::Test {
protected:
    // Indexes and decoded streams are cached across calls, so clearing them keeps one test from
    // being answered with what another has read.
    void SetUp() override { clearPackageCaches(); }

    /// Builds a package of name → contents in the temporary folder.
    std::string build(const std::vector<std::pair<std::string, std::string>>& files, bool encryptNames,
                      const std::string& password = "pass word")
    {
        // The file name depends only on encryptNames. A second build with the same flag in one
        // test overwrites the first package, which the reindexing test relies on.
        const std::string package = m_folder / (encryptNames ? "names.vmz" : "data.vmz");
        CRarWriter writer;
        RarWriteOptions options;
        options.encryptNames = encryptNames;
        options.kdfCount = 10;   // fewer rounds keep the tests quick; the format is the same
        // EXPECT is used because ASSERT returns without a value and won't compile in a function
        // that returns a string. After a failure the path is still returned, and the caller's
        // reads go on to fail as well.
        EXPECT_TRUE(writer.open(package, password, options)) << writer.getError();
        for (const auto& [name, contents] : files)
            EXPECT_TRUE(writer.addFile(name, bytesOf(contents), 1700000000)) << writer.getError();
        EXPECT_TRUE(writer.finish()) << writer.getError();
        return package;
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(RarPackageTest, ReadsEveryFixtureMember)
{
    for (const FixtureMember& m : kFixtureMembers) {
        SCOPED_TRACE(std::string(m.archive) + " " + m.member);
        MediaBytes bytes;
        // A failed read ends the whole loop, so the rows after it are not tried; a wrong size or
        // digest is reported and the loop goes on.
        ASSERT_EQ(readPackageMember(kFixtures + m.archive, m.member, m.password, bytes), PackageStatus::Ok);
        EXPECT_EQ(bytes.size(), m.size);
        EXPECT_EQ(sha256Hex(bytes), m.sha256);
        // The rescanning reader must agree with the cached one.
        MediaBytes again;
        ASSERT_EQ(readPackageMemberUncached(kFixtures + m.archive, m.member, m.password, again), PackageStatus::Ok);
        EXPECT_EQ(again, bytes);
    }
}

TEST_F(RarPackageTest, WrongPasswordIsBadDataNeverBytes)
{
    for (const FixtureMember& m : kFixtureMembers) {
        if (m.password[0] == '\0')
            continue;
        // "Password" differs from the RAR 5 password "password" only in case, so it also shows
        // that passwords are case-sensitive.
        for (const char* wrong : { "", "Password", "wrong" }) {
            SCOPED_TRACE(std::string(m.member) + " with '" + wrong + "'");
            MediaBytes bytes;
            const PackageStatus status = readPackageMember(kFixtures + m.archive, m.member, wrong, bytes);
            // RAR 5.0 carries a password check; RAR 2.9 shows a wrong password only as bad data.
            const bool provable = wrong[0] == '\0' || std::string(m.archive).rfind("rar5", 0) == 0;
            // An empty password for an encrypted member is reported as WrongPassword in both
            // formats. For example, rar4-psw.rar gives WrongPassword with "" but BadData with
            // "wrong", while rar5-psw.rar gives WrongPassword for both.
            EXPECT_EQ(status, provable ? PackageStatus::WrongPassword : PackageStatus::BadData);
            // Both statuses have to fall in the bad-data group, so a caller that asks only this
            // question needn't know the archive format.
            EXPECT_TRUE(isBadDataResult(status));
            EXPECT_TRUE(bytes.empty());
        }
    }
}

TEST_F(RarPackageTest, SolidArchiveMembersReadInAnyOrderFromOneDecodedStream)
{
    // Backwards, then by position: each member comes from the stream decoded for the first read.
    std::vector<const FixtureMember*> solid;
    for (const FixtureMember& m : kFixtureMembers)
        if (std::string(m.archive) == "rar5-solid.rar")
            solid.push_back(&m);
    // Stops at once if the table loses or gains a solid row, as the loops below would otherwise
    // cover the wrong set.
    ASSERT_EQ(solid.size(), 7u);
    // The last member is asked for first. In a solid archive its data depends on what was packed
    // before it, so the reader has to decode the earlier members to reach it.
    for (auto it = solid.rbegin(); it != solid.rend(); ++it) {
        SCOPED_TRACE((*it)->member);
        MediaBytes bytes;
        ASSERT_EQ(readPackageMember(kFixtures + "rar5-solid.rar", (*it)->member, "", bytes), PackageStatus::Ok);
        EXPECT_EQ(sha256Hex(bytes), (*it)->sha256);
    }
    // The index is used both as the member's position in the archive and as its place in the list,
    // which holds only while the table lists these rows in archive order.
    for (std::size_t i = 0; i < solid.size(); ++i) {
        SCOPED_TRACE(i);
        MediaBytes bytes;
        ASSERT_EQ(readPackageMemberAt(kFixtures + "rar5-solid.rar", i, "", bytes), PackageStatus::Ok);
        EXPECT_EQ(sha256Hex(bytes), solid[i]->sha256);
    }
}

TEST_F(RarPackageTest, LaterMembersOfASolidRar4ArchiveAreUnsupported)
{
    MediaBytes bytes;
    // The first member of a solid archive has nothing packed before it, so it can be decoded on
    // its own.
    EXPECT_EQ(readPackageMember(kFixtures + "rar4-solid.rar", "testfile.png", "", bytes), PackageStatus::Ok);
    // The member is found but can't be unpacked, so the answer is Unsupported and not NotFound.
    EXPECT_EQ(readPackageMember(kFixtures + "rar4-solid.rar", "testfile.jpg", "", bytes), PackageStatus::Unsupported);
    // The buffer still held the 87 bytes of testfile.png from the read above, so this also shows
    // that a failed read empties what the caller passed in.
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(isBadDataResult(PackageStatus::Unsupported)) << "the game treats it as unreadable data";
    EXPECT_NE(std::string(describePackageStatus(PackageStatus::Unsupported)).find("solid RAR 4"), std::string::npos);
}

TEST_F(RarPackageTest, ExactNameAndPositionFindTheMemberAskedFor)
{
    // The game's rule takes "a.txt" for "a.txt.bak" (its stored name is matched over its own length).
    const std::string package = build({ { "a.txt", "plain" }, { "a.txt.bak", "backup" }, { "B.txt", "bee" } }, false);
    // game is what the ordinary lookup returns and exact what the exact one returns. For
    // "a.txt.bak" the ordinary rule compares only the 5 characters of the stored "a.txt", which
    // comes first in the package, and so yields "plain".
    struct Case { const char* asked; const char* game; const char* exact; };
    const Case cases[] = {
        { "a.txt.bak", "plain", "backup" },
        { "a.txt",     "plain", "plain" },
        { "b.txt",     "bee",   "bee" },    // no exact name: the game's rule, case ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        MediaBytes bytes;
        ASSERT_EQ(readPackageMember(package, c.asked, "pass word", bytes), PackageStatus::Ok);
        EXPECT_EQ(textOf(bytes), c.game);
        ASSERT_EQ(readPackageMemberExact(package, c.asked, "pass word", bytes), PackageStatus::Ok);
        EXPECT_EQ(textOf(bytes), c.exact);
    }
    // Positions follow the order in which the files were added, so this list must match the build
    // call above.
    const char* const byPosition[] = { "plain", "backup", "bee" };
    for (std::size_t i = 0; i < std::size(byPosition); ++i) {
        MediaBytes bytes;
        ASSERT_EQ(readPackageMemberAt(package, i, "pass word", bytes), PackageStatus::Ok);
        EXPECT_EQ(textOf(bytes), byPosition[i]);
    }
    MediaBytes bytes;
    // Position 3 is one past the last of the three members and must be reported as NotFound.
    EXPECT_EQ(readPackageMemberAt(package, 3, "pass word", bytes), PackageStatus::NotFound);
}

TEST_F(RarPackageTest, MemberNamesMatchByTheLookupRules)
{
    // The comparison runs over the stored name's length. A longer request can therefore match, as
    // "exe/test.exe.bak" does on its first 12 characters, but the shorter "exe/test.ex" can't.
    struct Case { const char* archive; const char* password; const char* asked; PackageStatus status; };
    const Case cases[] = {
        { "rar4-psw.rar",     "test", "EXE\\TEST.EXE",             PackageStatus::Ok },        // case and "\" ignored
        { "rar4-psw.rar",     "test", "exe/test.exe.bak",          PackageStatus::Ok },        // over the stored name's length
        { "rar4-psw.rar",     "test", "exe/test.ex",               PackageStatus::NotFound },
        { "rar4-psw.rar",     "test", "exe",                       PackageStatus::NotFound },  // folders never match
        { "rar3-subdirs.rar", "",     "SUB\\DIR2\\FILE2.TXT",      PackageStatus::Ok },
        { "rar3-subdirs.rar", "",     "sub/empty",                 PackageStatus::NotFound },
        { "rar5-crc.rar",     "",     "",                          PackageStatus::NotFound },
        { "missing.rar",      "",     "stest1.txt",                PackageStatus::OpenFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        MediaBytes bytes;
        EXPECT_EQ(readPackageMember(kFixtures + c.archive, c.asked, c.password, bytes), c.status);
    }
}

TEST_F(RarPackageTest, BuiltPackageReadsBackMemberByMember)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 300; ++i) {
        // The sizes run from 0 to below 1500: item 0 is empty, item 40 has 1480 bytes and item 41
        // wraps round to 17. This covers empty members and lengths that don't fill a 16-byte
        // cipher block.
        std::string contents(static_cast<std::size_t>(i * 37 % 1500), '\0');
        for (std::size_t k = 0; k < contents.size(); ++k)
            contents[k] = static_cast<char>((k * 131 + static_cast<std::size_t>(i)) & 0xFF);
        // The ending after the number keeps any stored name from being the start of another.
        // Without it "Item_1" would also answer a request for "Item_10" under the lookup rule.
        files.emplace_back("folder" + std::to_string(i % 7) + "/Item_" + std::to_string(i) + ".tga", contents);
    }
    for (bool encryptNames : { false, true }) {
        SCOPED_TRACE(encryptNames ? "names encrypted" : "names visible");
        const std::string package = build(files, encryptNames);
        std::vector<PackageMemberInfo> listed;
        ASSERT_TRUE(listPackageMembers(package, "pass word", listed));
        ASSERT_EQ(listed.size(), files.size());
        // The listing has to keep the order in which the files were added, since entries are
        // compared by index.
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(listed[i].name, files[i].first);
            EXPECT_TRUE(listed[i].encrypted);
            // Method 0 means stored: the writer encrypts the contents but doesn't compress them.
            EXPECT_EQ(listed[i].method, 0);
            MediaBytes bytes;
            ASSERT_EQ(readPackageMember(package, files[i].first, "pass word", bytes), PackageStatus::Ok);
            ASSERT_EQ(textOf(bytes), files[i].second) << files[i].first;
        }
        MediaBytes bytes;
        EXPECT_EQ(readPackageMember(package, files[5].first, "pass-word", bytes), PackageStatus::WrongPassword);
        // With visible names the listing needs no correct password and still succeeds; with
        // encrypted names the wrong one makes it fail. Reading contents fails in both cases, as
        // the line above checks.
        EXPECT_EQ(listPackageMembers(package, "pass-word", listed), !encryptNames);
    }
}

TEST_F(RarPackageTest, RewrittenPackageIsReindexed)
{
    const std::string package = build({ { "a.txt", "first" } }, false);
    MediaBytes bytes;
    ASSERT_EQ(readPackageMember(package, "a.txt", "pass word", bytes), PackageStatus::Ok);
    EXPECT_EQ(textOf(bytes), "first");
    // Same size, new contents: the modification time tells the cache the index is stale.
    build({ { "a.txt", "other" } }, false);
    // The time is set by hand because both builds can finish within one tick of the file system's
    // clock. With equal size and equal time the cached index would look current.
    const struct utimbuf later { 1800000000, 1800000000 };
    ASSERT_EQ(::utime(package.c_str(), &later), 0);
    ASSERT_EQ(readPackageMember(package, "a.txt", "pass word", bytes), PackageStatus::Ok);
    // "first" and "other" are both 5 bytes long, so the file's size can't give the change away.
    EXPECT_EQ(textOf(bytes), "other");
}

TEST_F(RarPackageTest, FoundBehindASelfExtractingStub)
{
    // The stub even holds the signature's bytes before the real archive starts.
    const std::string stub = "MZ stub code Rar!\x1A\x07\x01\x00 not an archive" + std::string(5000, '\x90');
    // Both formats are tried because their signatures differ in length: 8 bytes for RAR 5 and 7
    // for RAR 4.
    for (const char* fixture : { "rar5-psw.rar", "rar4-psw.rar" }) {
        SCOPED_TRACE(fixture);
        const std::string sfx = m_folder / (std::string(fixture) + ".exe");
        // The archive now starts more than 5000 bytes into the file, so any offset the reader
        // takes from it has to count from the signature it found and not from the file's start.
        writeTestFile(sfx, stub + readFile(kFixtures + fixture));
        MediaBytes bytes;
        const bool rar5 = std::string(fixture) == "rar5-psw.rar";
        ASSERT_EQ(readPackageMember(sfx, rar5 ? "stest2.txt" : "jpg/test.jpg", rar5 ? "password" : "test", bytes),
                  PackageStatus::Ok);
        // The size is enough here, since the fixture test already compares the digests of these
        // members.
        EXPECT_EQ(bytes.size(), rar5 ? 2048u : 40372u);
    }
}

TEST_F(RarPackageTest, DamagedArchivesFailCleanly)
{
    // Every cut and a sweep of flipped bytes: a read is either the right bytes or a failure.
    for (const FixtureMember& m : { kFixtureMembers[1], kFixtureMembers[5], kFixtureMembers[9] }) {
        const std::string original = readFile(kFixtures + m.archive);
        const std::string damaged = m_folder / "damaged.rar";
        std::vector<std::string> variants;
        // The cuts are spaced about a ninety-seventh of the file apart and begin with an empty
        // file. The lower bound of 1 keeps the step from becoming 0 for a tiny archive, which
        // would loop forever.
        for (std::size_t cut = 0; cut < original.size(); cut += std::max<std::size_t>(1, original.size() / 97))
            variants.push_back(original.substr(0, cut));
        for (std::size_t at = 0; at < original.size(); at += std::max<std::size_t>(1, original.size() / 89)) {
            std::string flipped = original;
            // XOR with a nonzero value changes the byte whatever it was, so no variant equals the
            // original.
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
            variants.push_back(flipped);
        }
        for (std::size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE(std::string(m.archive) + " variant " + std::to_string(v));
            writeTestFile(damaged, variants[v]);
            // The variants share one path, and the flipped ones also share one size. Without
            // clearing, an index kept from the previous variant could answer for this one.
            clearPackageCaches();
            MediaBytes bytes;
            // Ok is allowed because the damage may lie in a part this member doesn't use, but then
            // the digest has to be right. Otherwise the buffer must be empty, with no partly
            // decoded bytes left in it.
            if (readPackageMember(damaged, m.member, m.password, bytes) == PackageStatus::Ok)
                EXPECT_EQ(sha256Hex(bytes), m.sha256);
            else
                EXPECT_TRUE(bytes.empty());
        }
    }
}

TEST_F(RarPackageTest, HugeClaimedSizeIsRefused)
{
    // A stored member whose header claims 4 GB: refused, not allocated.
    std::string archive("Rar!\x1A\x07\x01\x00", 8);
    std::string main;
    putVint(main, 0);
    archive += makeRar5Header(1, 0, main, {}, 0);
    std::string body;
    // The fields follow the RAR 5 file header: flags, unpacked size, attributes, compression, host
    // system, name length and name. With flags 0 there is no time or CRC field between them, so
    // adding a flag means adding its field too.
    putVint(body, 0);
    putVint(body, 4ull << 30);
    putVint(body, 0);
    putVint(body, 0);
    putVint(body, 1);
    putVint(body, 5);
    body += "a.bin";
    // The header announces only 16 bytes of data. A stored member unpacks to as many bytes as it
    // holds, so the claimed 4 GB can't be true.
    archive += makeRar5Header(2, 0, body, {}, 16);
    archive += std::string(16, 'x');
    const std::string path = m_folder / "huge.rar";
    writeTestFile(path, archive);
    MediaBytes bytes;
    EXPECT_EQ(readPackageMember(path, "a.bin", "", bytes), PackageStatus::BadData);
}

TEST(RarCryptoTest, Rar5KeysArePbkdf2AtThreeRoundCounts)
{
    const Rar5Salt salt{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const std::string password = "p\xC3\xA4ssword";   // UTF-8 bytes go in as they are
    // The count is a power of two: 6 gives 64 rounds. The key is taken at 64, the hash key at 80
    // and the password check at 96.
    const Rar5Keys keys = deriveRar5KeysUncached(password, salt, 6);
    std::uint8_t expected[32];
    // With 0 extra rounds OpenSSL's result must equal the key, and with 16 it must equal the hash
    // key.
    for (int extra : { 0, 16 }) {
        SCOPED_TRACE(extra);
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), 16, 64 + extra,
                                    EVP_sha256(), 32, expected), 1);
        EXPECT_EQ(std::memcmp(expected, extra == 0 ? keys.key.data() : keys.hashKey.data(), 32), 0);
    }
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), 16, 96, EVP_sha256(), 32, expected);
    std::array<std::uint8_t, 8> check{};
    // Folds the 32 bytes into 8 by XOR: check byte 0 combines bytes 0, 8, 16 and 24 of the
    // 96-round value.
    for (int i = 0; i < 32; ++i)
        check[i % 8] ^= expected[i];
    EXPECT_EQ(keys.passwordCheck, check);
}

TEST(RarCryptoTest, Blake2spMatchesReferenceValues)
{
    // Reference digests from Python's hashlib BLAKE2s with the BLAKE2sp tree parameters.
    struct Case { std::size_t size; const char* digest; };
    // BLAKE2sp deals 64-byte blocks out to 8 leaves, so one full round takes 512 bytes. At 513 the
    // first leaf gets a second block, which the two shorter sizes can't reach.
    const Case cases[] = {
        { 0,   "dd0e891776933f43c7d032b08a917e25741f8aa9a12c12e1cac8801500f2ca4f" },
        { 1,   "456da349adc8eaa1ee5fd8397d9c181c21a8e9173ad90f22613fd34e1d576d44" },
        { 513, "4524c7cfa3a7cde180691ba1a3c0d4b9fc20ced214f27e65f5c76dbb0ff44c91" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MediaBytes data(c.size);
        // The digests belong to exactly this byte pattern; changing it means computing them again.
        for (std::size_t i = 0; i < c.size; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const std::array<std::uint8_t, 32> digest = blake2spOf(data.data(), data.size());
        std::string hex;
        for (std::uint8_t b : digest) {
            static const char* const kHex = "0123456789abcdef";
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        EXPECT_EQ(hex, c.digest);
    }
}

TEST_F(RarPackageTest, Blake2HashedMembersAreChecked)
{
    // A stored member that carries a BLAKE2sp hash record instead of a CRC32.
    const std::string contents = "hashed with BLAKE2sp, not CRC32";
    const std::array<std::uint8_t, 32> digest = blake2spOf(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    std::string archive("Rar!\x1A\x07\x01\x00", 8);
    std::string main;
    putVint(main, 0);
    archive += makeRar5Header(1, 0, main, {}, 0);
    std::string body;
    putVint(body, 0);   // no time, no CRC
    putVint(body, contents.size());
    putVint(body, 0);
    putVint(body, 0);
    putVint(body, 1);
    putVint(body, 5);
    body += "h.txt";
    std::string record;
    // The record is type 0x02, the file hash, followed by hash kind 0 for BLAKE2sp and the 32
    // digest bytes.
    putVint(record, 0x02);
    putVint(record, 0);
    record.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    std::string extra;
    // The length counts what follows it and not itself: 1 + 1 + 32 = 34.
    putVint(extra, record.size());
    extra += record;
    archive += makeRar5Header(2, 0, body, extra, contents.size());
    const std::string good = archive + contents;
    std::string bad = good;
    // Flips one bit of the last stored byte. The headers stay intact, so the hash record is what
    // has to catch the change.
    bad.back() ^= 1;
    for (const auto& [variant, status] : { std::pair{ good, PackageStatus::Ok }, std::pair{ bad, PackageStatus::BadData } }) {
        // Separate file names keep the second variant from being read through an index cached for
        // the first.
        const std::string path = m_folder / (status == PackageStatus::Ok ? "good.rar" : "bad.rar");
        writeTestFile(path, variant);
        MediaBytes bytes;
        EXPECT_EQ(readPackageMember(path, "h.txt", "", bytes), status);
        if (status == PackageStatus::Ok) {
            EXPECT_EQ(textOf(bytes), contents);
        }
    }
}

TEST_F(RarPackageTest, Rar4EncryptedHeadersNeedThePassword)
{
    // RAR 2.9 with encrypted headers: each block after the main header is an 8-byte salt and the
    // header in AES-128 blocks; the member's data is encrypted under its own salt.
    const std::string password = "header pass";
    const std::string contents = "rar four, headers hidden";
    // Builds a RAR 2.9 block: 2 bytes of CRC, 1 of type, 2 of flags and 2 of size, then the
    // fields. The size counts the CRC as well, hence the 7, while the CRC is the low 16 bits of a
    // CRC32 over what follows it.
    const auto block = [](std::uint8_t type, std::uint16_t flags, const std::string& fields) {
        std::string b;
        putU8(b, type);
        putU16(b, flags);
        putU16(b, static_cast<std::uint16_t>(7 + fields.size()));
        b += fields;
        std::string out;
        putU16(out, static_cast<std::uint16_t>(crc32Of(reinterpret_cast<const std::uint8_t*>(b.data()), b.size())));
        return out + b;
    };
    // The key and IV come from the password and the salt together, so header and data are
    // encrypted differently under one password. Zero padding fills the last AES block: 24 bytes of
    // contents become 32.
    const auto seal = [&](const std::string& plain, const std::uint8_t* salt) {
        const Rar3Keys keys = deriveRar3Keys(password, salt);
        std::string data = plain;
        data.resize((data.size() + 15) & ~std::size_t{15}, '\0');
        aesCbcEncrypt(keys.key.data(), 16, keys.iv.data(), reinterpret_cast<std::uint8_t*>(data.data()), data.size());
        return data;
    };
    const std::uint8_t headerSalt[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const std::uint8_t dataSalt[8] = { 9, 8, 7, 6, 5, 4, 3, 2 };
    const std::string sealedData = seal(contents, dataSalt);
    std::string fields;
    // The packed size is the padded 32 bytes and the unpacked size the real 24. The reader needs
    // the first to find the next block and the second to drop the padding.
    putU32(fields, static_cast<std::uint32_t>(sealedData.size()));
    putU32(fields, static_cast<std::uint32_t>(contents.size()));
    putU8(fields, 3);
    putU32(fields, crc32Of(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    putU32(fields, 0);
    putU8(fields, 29);
    putU8(fields, 0x30);
    // The name length must equal the length of "Hidden.txt" below, because the data salt is found
    // directly after the name.
    putU16(fields, 10);
    putU32(fields, 0);
    fields += "Hidden.txt";
    fields.append(reinterpret_cast<const char*>(dataSalt), 8);
    std::string archive("Rar!\x1A\x07\x00", 7);
    // The main header stays in plain form; its flag 0x0080 tells the reader that the blocks after
    // it are encrypted.
    archive += block(0x73, 0x0080, std::string(6, '\0'));
    archive.append(reinterpret_cast<const char*>(headerSalt), 8);
    // The block is 7 + 25 + 10 + 8 = 50 bytes and is padded to 64. Its own size field still says
    // 50, so the reader has to round up to find where the data starts.
    archive += seal(block(0x74, 0x8000 | 0x0400 | 0x0004, fields), headerSalt);
    archive += sealedData;
    // The salt is written again because each encrypted header carries its own copy in front, even
    // when the value is the same.
    archive.append(reinterpret_cast<const char*>(headerSalt), 8);
    archive += seal(block(0x7B, 0x4000, {}), headerSalt);
    const std::string path = m_folder / "hidden.rar";
    writeTestFile(path, archive);

    MediaBytes bytes;
    ASSERT_EQ(readPackageMember(path, "hidden.TXT", password, bytes), PackageStatus::Ok);
    EXPECT_EQ(textOf(bytes), contents);
    EXPECT_EQ(readPackageMember(path, "hidden.txt", "", bytes), PackageStatus::WrongPassword);
    // A wrong password that isn't empty can't be told from damage here, because the headers merely
    // decrypt to nonsense. Only the empty one is reported as WrongPassword.
    EXPECT_EQ(readPackageMember(path, "hidden.txt", "Header pass", bytes), PackageStatus::BadData);
}
