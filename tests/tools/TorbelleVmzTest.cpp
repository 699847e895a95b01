// torbelle-vmz run as a program: the fixtures through cat, build then list, cat and verify.
#include "ShellCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <string>

namespace {

const std::string kVmz = TORBELLE_BINARY_DIR "/bin/torbelle-vmz";
// Ends with a slash, so an archive name can be appended directly.
const std::string kRar = TORBELLE_FIXTURES_DIR "/rar/";

// Returns the digest as 64 lower-case hex digits, the form the fixture table uses, so that binary
// members can be compared without storing their contents here.
std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    char hex[2 * SHA256_DIGEST_LENGTH + 1];
    // Each call writes two digits and a terminating zero. The next call overwrites that zero, and
    // the last one lands in the extra byte of the array.
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

class TorbelleVmzTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in the string's own buffer, so afterwards pattern holds the
        // real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "torbelle-vmz-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Builds a command that hands over the password in the environment. An assignment in front of
    // a command applies to that command alone, so the variable doesn't leak into later runs. The
    // args are shell text, and paths in them must already be quoted.
    std::string withPassword(const std::string& password, const std::string& args) const
    {
        return "TORBELLE_PACKAGE_PASSWORD=" + quoted(password) + " " + quoted(kVmz) + " " + args;
    }

    std::string m_folder;
};

} // namespace

TEST_F(TorbelleVmzTest, CatReadsEveryFixtureMember)
{
    struct Case { const char* archive; const char* password; const char* member; const char* sha256; };
    // One digest serves three members: both text files of the protected archive and the one in
    // rar5-crc.rar hold the same bytes.
    const char* lines = "2eaebb4c18cdef7f20089f8a2fa3475bc59c2a193f66e2f1513609a4bef13e22";
    // The fixtures cover several archive formats, with and without a password, and member names
    // with folders, spaces and letters outside ASCII.
    const Case cases[] = {
        { "rar5-psw.rar",     "password", "stest1.txt",                 lines },
        { "rar5-psw.rar",     "password", "stest2.txt",                 lines },
        { "rar5-crc.rar",     "",         "stest1.txt",                 lines },
        { "rar4-psw.rar",     "test",     "exe/test.exe",               "8557928804f57ecc340b3bb38b095a3607474ec8deb0076f316fcfe02b562106" },
        { "rar4-psw.rar",     "test",     "jpg/test.jpg",               "b251c7501fb0f55dd4a92feabe0a6f5733bc40a02679498155fae9b30138fc53" },
        { "rar4-psw.rar",     "test",     "тест.txt",                   "4d581d93d369f6e1c9b295ff38d82dabd577f927dfaf0c35818c015c85e322d9" },
        { "rar3-subdirs.rar", "",         "sub/with space/long fn.txt", "e708f3c52269d19a8ac86b5934ff9cf2a80c696cb04a66a435e96f9ca44f7c18" },
        { "rar3-subdirs.rar", "",         "sub/üȵĩöḋè/file.txt",        "8b911a8716b94442f9ca3dff20584048536e4c2f47b8b5bb9096cbd43c3432d5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.member);
        // Standard error is not merged here, since a single extra character would change the
        // digest.
        const CommandOutput cat = runCommand(withPassword(c.password, "cat " + quoted(kRar + c.archive) + " " + quoted(c.member)));
        EXPECT_EQ(cat.status, 0);
        EXPECT_EQ(sha256Hex(cat.output), c.sha256);
        // An empty password marks an archive without protection, for which there is no wrong
        // password to try.
        if (c.password[0] != '\0') {
            const CommandOutput wrong = runCommand(withPassword("wrong", "cat " + quoted(kRar + c.archive) + " " + quoted(c.member)) + " 2>&1");
            EXPECT_EQ(wrong.status, 1);
            EXPECT_NE(wrong.output.find("wrong password"), std::string::npos) << wrong.output;   // RAR 4 cannot tell it from damage
        }
    }
}

TEST_F(TorbelleVmzTest, BuildListCatVerify)
{
    const std::string source = m_folder + "/media";
    // Even numbers become T files at the top and odd ones B files under Buttons, so the package
    // holds names with and without a folder. File i is i * 97 bytes of one letter, which makes
    // file 0 empty and lets the content of any other be worked out from its number.
    for (int i = 0; i < 40; ++i) {
        std::filesystem::create_directories(source + "/Buttons");
        std::ofstream(source + (i % 2 ? "/Buttons/B" : "/T") + std::to_string(i) + ".tga", std::ios::binary)
            << std::string(static_cast<std::size_t>(i * 97), static_cast<char>('a' + i % 26));
    }
    const std::string secret = "S3cret, not for printing";
    // The file ends with a newline that is not part of the password, so the tool has to drop it.
    // The independent reader below is given the secret without it and must still open the package.
    std::ofstream(m_folder + "/password") << secret << "\n";
    const std::string pw = " --password-file " + quoted(m_folder + "/password");
    // Both rounds use the same package path, so the second build has to replace the package left
    // by the first.
    for (const char* variant : { "", " --encrypt-names" }) {
        SCOPED_TRACE(variant[0] ? variant : "names visible");
        const std::string package = m_folder + "/data2.vmz";
        const CommandOutput build = runCommand(quoted(kVmz) + " build " + quoted(package) + " " + quoted(source) + variant + pw + " 2>&1");
        ASSERT_EQ(build.status, 0) << build.output;
        // The password must not appear in anything the tool prints, its messages on standard error
        // included.
        EXPECT_EQ(build.output.find(secret), std::string::npos);

        const CommandOutput list = runCommand(quoted(kVmz) + " list " + quoted(package) + pw);
        ASSERT_EQ(list.status, 0);
        EXPECT_NE(list.output.find("Buttons/B1.tga"), std::string::npos);
        EXPECT_NE(list.output.find("stored"), std::string::npos);

        // Asks for Buttons/B3.tga with a backslash and in different case, and must still get it.
        // The single quotes keep the shell from treating the backslash as an escape.
        const CommandOutput cat = runCommand(quoted(kVmz) + " cat " + quoted(package) + " 'buttons\\B3.TGA'" + pw);
        // File 3 holds 3 * 97 = 291 bytes of 'd', the letter at 'a' + 3.
        EXPECT_EQ(cat.output, std::string(3 * 97, 'd'));
        const CommandOutput verify = runCommand(quoted(kVmz) + " verify " + quoted(package) + pw + " 2>&1");
        EXPECT_EQ(verify.status, 0) << verify.output;
        EXPECT_EQ(verify.output.find("FAILED"), std::string::npos);

        // An independent reader understands the headers we wrote.
        const CommandOutput listed = runCommand("/usr/bin/python3 -c " + quoted("import rarfile,sys\nr=rarfile.RarFile(sys.argv[1])\n"
                                                               "r.setpassword(sys.argv[2])\nprint(len(r.infolist()))")
                               + " " + quoted(package) + " " + quoted(secret) + " 2>&1");
        // 40 is the number of files alone, so the package must not contain a separate entry for
        // the Buttons folder.
        EXPECT_EQ(listed.output, "40\n");
        // A wrong password must fail in both variants, whether or not the names can be read
        // without it.
        EXPECT_EQ(runCommand(withPassword("wrong", "verify " + quoted(package)) + " >/dev/null 2>&1").status, 1);
    }
}

TEST_F(TorbelleVmzTest, CatAndVerifyTakeTheMemberAskedForAndSayWhyOneFails)
{
    // "a.txt" is a member the game would also take for "a.txt.bak": the tool must not.
    const std::string source = m_folder + "/media";
    std::filesystem::create_directories(source);
    std::ofstream(source + "/a.txt") << "plain";
    std::ofstream(source + "/a.txt.bak") << "backup";
    const std::string package = m_folder + "/data2.vmz";
    ASSERT_EQ(runCommand(withPassword("right", "build " + quoted(package) + " " + quoted(source)) + " 2>&1").status, 0);
    // A member whose full name matches must win over one whose name is merely its beginning, so
    // the answer is "backup" and not "plain".
    EXPECT_EQ(runCommand(withPassword("right", "cat " + quoted(package) + " a.txt.bak")).output, "backup");
    const CommandOutput verified = runCommand(withPassword("right", "verify " + quoted(package)) + " 2>&1");
    EXPECT_EQ(verified.status, 0) << verified.output;

    // The text in says names the member or package along with the reason, so a message that gives
    // the reason alone doesn't pass.
    struct Case { std::string args; const char* password; std::string says; };
    // In the solid RAR 4 archive a later member can't be read by itself, and both commands must
    // say so instead of blaming the password or damage.
    const Case cases[] = {
        { "cat " + quoted(m_folder + "/none.vmz") + " a.txt", "right", m_folder + "/none.vmz: no such package" },
        { "cat " + quoted(package) + " b.txt",                "right", "b.txt: no such member in " + package },
        { "cat " + quoted(package) + " a.txt",                "wrong", "a.txt in " + package + ": wrong password" },
        { "verify " + quoted(package),                        "wrong", "FAILED a.txt.bak (wrong password)" },
        { "verify " + quoted(kRar + "rar4-solid.rar"),        "",      "FAILED testfile.jpg (a later member of a solid RAR 4 (RAR 2.9 format) archive" },
        { "cat " + quoted(kRar + "rar4-solid.rar") + " testfile.jpg", "", "testfile.jpg in " + kRar + "rar4-solid.rar: a later member of a solid RAR 4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandOutput result = runCommand(withPassword(c.password, c.args) + " 2>&1");
        // All of these are well-formed requests that fail while being carried out, so the code is
        // 1 and not 2.
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    // Being solid is no obstacle in the RAR 5 format: all 7 members must be checked without a
    // failure, in contrast to the RAR 4 archive above.
    const CommandOutput solid = runCommand(withPassword("", "verify " + quoted(kRar + "rar5-solid.rar")) + " 2>&1");
    EXPECT_EQ(solid.status, 0) << solid.output;
    EXPECT_NE(solid.output.find("7 members checked, 0 failures"), std::string::npos) << solid.output;
}

TEST_F(TorbelleVmzTest, UsageAndFailures)
{
    const CommandOutput help = runCommand(quoted(kVmz) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("build OUT.vmz DIR"), std::string::npos);
    // Exit code 2 stands for a command line that can't be understood, 1 for a proper command whose
    // files are missing.
    struct Case { std::string args; int status; };
    const Case cases[] = {
        { "",                                              2 },
        { "frobnicate x",                                  2 },
        { "cat only-one-argument",                         2 },
        { "list " + quoted(m_folder + "/none.vmz"),        1 },
        { "build " + quoted(m_folder + "/o.vmz") + " " + quoted(m_folder + "/no-such-folder"), 1 },
        { "list x --password-file " + quoted(m_folder + "/no-password-file"), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The output is thrown away because just the exit code is compared here.
        EXPECT_EQ(runCommand(quoted(kVmz) + " " + c.args + " >/dev/null 2>&1").status, c.status);
    }
}
