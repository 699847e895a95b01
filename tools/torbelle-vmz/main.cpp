// torbelle-vmz: builds, lists, prints and checks the game's media packages.
#include "media/CRarWriter.h"
#include "media/PackageSettings.h"
#include "media/PasswordFile.h"
#include "media/RarPackage.h"
#include "tools/common/ToolCommandLine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs one of four commands on a media package. main matches the first word against kCommands,
// checks the number of words, settles the password and only then calls the command's function.
// Those functions index the words without checking, so they depend on that order. What a command
// finds goes to standard output, while its progress, summaries and errors go to standard error,
// which keeps the bytes written by cat apart from messages.
constexpr const char* kUsageText =
    "usage: torbelle-vmz COMMAND [options]\n"
    "\n"
    "  build OUT.vmz DIR [--encrypt-names]  pack every file under DIR, stored and AES-256 encrypted\n"
    "                                       (never compressed or solid)\n"
    "  list PKG                             name, size, packed size, method, encryption of each member\n"
    "  cat PKG MEMBER                       write the member's bytes to standard output: the member of\n"
    "                                       exactly that name, else the one the game would read\n"
    "  verify PKG                           read every member as listed and check its checksum\n"
    "\n"
    "options:\n"
    "  --password-file F   read the package password from the first line of F\n"
    "  --encrypt-names     (build) encrypt the headers too, so names need the password\n"
    "  -h, --help          show this text\n"
    "  --version           show the program's name and version\n"
    "\n"
    "Without --password-file the password is TORBELLE_PACKAGE_PASSWORD, else the game's built-in\n"
    "package password. It is never taken from the command line and never printed.\n"
    "\n"
    "Members of solid RAR 4 archives (RAR 2.9 format) after the first cannot be decoded; list shows\n"
    "them and verify says so.\n";

enum ExitCode { kOk = 0, kFailed = 1 };

struct Arguments {
    // Element 0 is the command itself, so operands start at 1: for "cat PKG MEMBER" the package is
    // element 1 and the member element 2.
    std::vector<std::string> positional;
    std::string passwordFile;
    bool encryptNames = false;
};

// An empty passwordFile means the option was not given, and only then is the default used. A named
// file that cannot be read fails the run instead of falling back to the default.
bool readPassword(const Arguments& args, std::string& password)
{
    if (args.passwordFile.empty()) {
        password = defaultPackagePassword();
        return true;
    }
    std::string error;
    if (!readPasswordFile(args.passwordFile, password, error)) {
        std::fprintf(stderr, "torbelle-vmz: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Only chooses the wording after a failure. Any failure of stat counts as absent, including a
// folder on the way that may not be searched.
bool fileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// "no such package", "wrong password" and "no such member" each in words of their own.
std::string failureText(const std::string& package, const std::string& member, PackageStatus status)
{
    // An open failure says nothing about the member, so this message names the package alone. The
    // file is looked for only now, to tell a missing package from one that is there but did not
    // open.
    if (status == PackageStatus::OpenFailed)
        return fileExists(package) ? package + ": " + describePackageStatus(status) : package + ": no such package";
    if (status == PackageStatus::NotFound)
        return member + ": no such member in " + package;
    return member + " in " + package + ": " + describePackageStatus(status);
}

const char* methodName(int method)
{
    static const char* const kNames[] = { "stored", "fastest", "fast", "normal", "good", "best" };
    // The range check keeps an unexpected number from reading outside the table: 0 gives "stored",
    // 5 gives "best" and 6 gives "unknown".
    return method >= 0 && method <= 5 ? kNames[method] : "unknown";
}

int runBuild(const Arguments& args, const std::string& password)
{
    const bool showBar = ::isatty(STDERR_FILENO) != 0;
    std::size_t members = 0;
    const BuildProgress progress = [&](std::size_t done, std::size_t total) {
        // Kept even when no bar is drawn, because the closing message takes its count from here.
        members = total;
        // Redraws at every eighth member and at the last: a build of 20 steps draws at 8, 16 and
        // 20.
        if (showBar && (done == total || done % 8 == 0)) {
            const int width = 40;
            // With 8 of 20 done this is 8 * 40 / 20 = 16 hashes, followed by 24 spaces. A total of
            // 0 gives a full bar instead of a division by zero.
            const int filled = static_cast<int>(total > 0 ? done * width / total : width);
            // The carriage return draws each bar over the one before. The precision cuts the hash
            // string to length, so a wider bar needs a longer string too.
            std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "########################################",
                         width - filled, "", done, total);
            if (done == total)
                std::fputc('\n', stderr);
        }
    };
    RarWriteOptions options;
    options.encryptNames = args.encryptNames;
    std::string error;
    if (!buildPackage(args.positional[1], args.positional[2], password, options, progress, error)) {
        std::fprintf(stderr, "torbelle-vmz: build failed: %s\n", error.c_str());
        return kFailed;
    }
    std::fprintf(stderr, "torbelle-vmz: wrote %zu members to %s\n", members, args.positional[1].c_str());
    return kOk;
}

int runList(const Arguments& args, const std::string& password)
{
    std::vector<PackageMemberInfo> members;
    const bool complete = listPackageMembers(args.positional[1], password, members);
    // An incomplete listing with no members is a plain failure. One that has some members is still
    // printed, and the damage is reported after it. A complete but empty listing prints just the
    // heading and succeeds.
    if (!complete && members.empty()) {
        std::fprintf(stderr, "torbelle-vmz: cannot read %s (%s)\n", args.positional[1].c_str(),
                     fileExists(args.positional[1]) ? "not a RAR archive, damaged, or a wrong password" : "no such package");
        return kFailed;
    }
    std::printf("%-12s %-12s %-8s %-9s %s\n", "size", "packed", "method", "encrypted", "name");
    for (const PackageMemberInfo& m : members) {
        std::printf("%-12llu %-12llu %-8s %-9s %s%s\n", static_cast<unsigned long long>(m.size),
                    static_cast<unsigned long long>(m.packedSize), m.directory ? "folder" : methodName(m.method),
                    m.encrypted ? "yes" : "no", m.name.c_str(), m.directory ? "/" : "");
    }
    if (!complete) {
        std::fprintf(stderr, "torbelle-vmz: %s is damaged after the members listed\n", args.positional[1].c_str());
        return kFailed;
    }
    return kOk;
}

int runCat(const Arguments& args, const std::string& password)
{
    MediaBytes bytes;
    const PackageStatus status = readPackageMemberExact(args.positional[1], args.positional[2], password, bytes);
    // The member is read whole before anything is written, so a failed read puts no partial bytes
    // on standard output.
    if (status != PackageStatus::Ok) {
        std::fprintf(stderr, "torbelle-vmz: %s\n", failureText(args.positional[1], args.positional[2], status).c_str());
        return kFailed;
    }
    // An empty member has nothing to write and still succeeds.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        std::fprintf(stderr, "torbelle-vmz: cannot write to standard output\n");
        return kFailed;
    }
    // The last bytes may still be buffered, so a write error can first appear here.
    return std::fflush(stdout) == 0 ? kOk : kFailed;
}

int runVerify(const Arguments& args, const std::string& password)
{
    std::vector<PackageMemberInfo> members;
    const bool complete = listPackageMembers(args.positional[1], password, members);
    // A listing that breaks off counts as a failure of its own: three sound members followed by
    // damage give "3 members checked, 1 failure" and exit status 1.
    int failures = complete ? 0 : 1;
    if (!complete)
        std::fprintf(stderr, "torbelle-vmz: %s cannot be read to its end\n", args.positional[1].c_str());
    std::size_t checked = 0;
    // By position, so that a name another begins with ("a.txt", "a.txt.bak") checks its own member.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const PackageMemberInfo& m = members[i];
        // Folders are passed over but keep their place in the count: with a folder at 0 and a file
        // at 1, the file is read as position 1.
        if (m.directory)
            continue;
        MediaBytes bytes;
        const PackageStatus status = readPackageMemberAt(args.positional[1], i, password, bytes);
        ++checked;
        if (status != PackageStatus::Ok) {
            std::printf("FAILED %s (%s)\n", m.name.c_str(), describePackageStatus(status));
            // The loop goes on after a bad member, so one run reports them all.
            ++failures;
        } else {
            std::printf("ok     %s\n", m.name.c_str());
        }
    }
    std::fprintf(stderr, "torbelle-vmz: %zu members checked, %d failure%s\n", checked, failures,
                 failures == 1 ? "" : "s");
    return failures == 0 ? kOk : kFailed;
}

struct Command {
    const char* name;
    std::size_t words;    // with the command itself
    const char* needs;    // what a usage error says it needs
    int (*run)(const Arguments& args, const std::string& password);
};

// A new command needs a row here, a larger array size and its own lines in kUsageText, which is
// not made from this table.
constexpr std::array<Command, 4> kCommands{{
    { "build",  3, "OUT.vmz and DIR", runBuild },
    { "list",   2, "PKG",             runList },
    { "cat",    3, "PKG and MEMBER",  runCat },
    { "verify", 2, "PKG",             runVerify },
}};

} // namespace

int main(int argc, char** argv)
{
    ToolCommandLine line("torbelle-vmz", kUsageText);
    Arguments args;
    line.value("--password-file", args.passwordFile);
    line.flag("--encrypt-names", args.encryptNames);
    line.words(args.positional);
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    if (args.positional.empty())
        return line.usageError("no command given");
    // The name must match in full; a shortened one such as "ver" is unknown.
    const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const Command& c) { return args.positional[0] == c.name; });
    if (command == kCommands.end())
        return line.usageError("unknown command " + args.positional[0]);
    // Surplus words are refused as well as missing ones: "list a.vmz b.vmz" has three words where
    // two are needed.
    if (args.positional.size() != command->words)
        return line.usageError(std::string(command->name) + " needs " + command->needs);
    std::string password;
    // Comes after the usage checks, so a mistyped command is reported without the password file
    // being opened.
    if (!readPassword(args, password))
        return kFailed;
    return command->run(args, password);
}
