// torbelle-vmz: builds, lists, prints and checks the game's media packages.
#include "media/CRarWriter.h"
#include "media/PackageSettings.h"
#include "media/PasswordFile.h"
#include "media/RarPackage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
    "\n"
    "Without --password-file the password is TORBELLE_PACKAGE_PASSWORD, else the game's built-in\n"
    "package password. It is never taken from the command line and never printed.\n"
    "\n"
    "Members of solid RAR 4 archives (RAR 2.9 format) after the first cannot be decoded; list shows\n"
    "them and verify says so.\n";

// kUsage is for a command line that cannot be carried out, kFailed for one that was understood but
// did not succeed, including an unreadable password file.
enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

// positional[0] is the command itself, so the counts the run functions check include it: build
// with its two operands needs 3.
struct Arguments {
    std::vector<std::string> positional;
    std::string passwordFile;
    bool encryptNames = false;
    bool help = false;
};

// Options and operands may be mixed in any order. Only the form is checked here; the command's
// name is judged in main and the number of operands by each run function.
bool parseArguments(int argc, char** argv, Arguments& args)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            // Only a flag is set, so parsing goes on and an unknown option after --help still ends
            // in a usage error.
            args.help = true;
        } else if (arg == "--encrypt-names") {
            args.encryptNames = true;
        } else if (arg == "--password-file" && i + 1 < argc) {
            args.passwordFile = argv[++i];
        } else if (arg.rfind("--password-file=", 0) == 0) {
            args.passwordFile = arg.substr(std::strlen("--password-file="));
        } else if (arg.rfind("--", 0) == 0) {
            // A --password-file with nothing after it also ends up here, because the branch above
            // requires a following argument.
            std::fprintf(stderr, "torbelle-vmz: unknown option %s\n", arg.c_str());
            return false;
        } else {
            args.positional.push_back(arg);
        }
    }
    return true;
}

// The file is consulted only when one was named; otherwise defaultPackagePassword decides.
// Messages carry the reader's error text and not the password.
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

// Serves only to choose the wording of a message. A folder counts as existing too, and a path that
// cannot be reached counts as missing.
bool fileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// "no such package", "wrong password" and "no such member" each in words of their own.
std::string failureText(const std::string& package, const std::string& member, PackageStatus status)
{
    // One status covers both a missing package and one that cannot be opened, so the file system
    // is asked which it was.
    if (status == PackageStatus::OpenFailed)
        return fileExists(package) ? package + ": " + describePackageStatus(status) : package + ": no such package";
    if (status == PackageStatus::NotFound)
        return member + ": no such member in " + package;
    return member + " in " + package + ": " + describePackageStatus(status);
}

const char* methodName(int method)
{
    // The position in the list is the method number, 0 to 5. The range test must come before the
    // lookup because the number comes from the archive.
    static const char* const kNames[] = { "stored", "fastest", "fast", "normal", "good", "best" };
    return method >= 0 && method <= 5 ? kNames[method] : "unknown";
}

int runBuild(const Arguments& args, const std::string& password)
{
    if (args.positional.size() != 3) {
        std::fputs("torbelle-vmz: build needs OUT.vmz and DIR\n", stderr);
        return kUsage;
    }
    // The bar redraws itself with a carriage return, which makes sense only on a terminal; in a
    // log file every redraw would pile up.
    const bool showBar = ::isatty(STDERR_FILENO) != 0;
    std::size_t members = 0;
    // The callback refers to this function's locals, so it must not be used after runBuild
    // returns. It also records the member total for the closing message, even when no bar is
    // shown.
    const BuildProgress progress = [&](std::size_t done, std::size_t total) {
        members = total;
        // Redraws on every eighth member and on the last, so the bar always ends full whatever the
        // total.
        if (showBar && (done == total || done % 8 == 0)) {
            const int width = 40;
            // With 8 of 20 done this gives 8 * 40 / 20 = 16 marks and 24 blanks. A total of 0
            // counts as full, which avoids dividing by zero. The marks are cut from a fixed
            // string, so width must not exceed its length.
            const int filled = static_cast<int>(total > 0 ? done * width / total : width);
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
    if (args.positional.size() != 2) {
        std::fputs("torbelle-vmz: list needs PKG\n", stderr);
        return kUsage;
    }
    std::vector<PackageMemberInfo> members;
    // A false result can still come with members: those read before the damage. They are printed
    // first and the failure reported afterwards, while no members at all is an error straight
    // away. An intact but empty package prints just the heading and succeeds.
    const bool complete = listPackageMembers(args.positional[1], password, members);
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
    if (args.positional.size() != 3) {
        std::fputs("torbelle-vmz: cat needs PKG and MEMBER\n", stderr);
        return kUsage;
    }
    MediaBytes bytes;
    // The member is read into memory as a whole before any output, so a failed read writes nothing
    // to standard output, and messages go to standard error where they cannot mix with the data.
    const PackageStatus status = readPackageMemberExact(args.positional[1], args.positional[2], password, bytes);
    if (status != PackageStatus::Ok) {
        std::fprintf(stderr, "torbelle-vmz: %s\n", failureText(args.positional[1], args.positional[2], status).c_str());
        return kFailed;
    }
    // An empty member is a success with no output, so the write is skipped for it.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        std::fprintf(stderr, "torbelle-vmz: cannot write to standard output\n");
        return kFailed;
    }
    // The bytes may still be in the stream's buffer, so a write error can first appear here and
    // must decide the exit status.
    return std::fflush(stdout) == 0 ? kOk : kFailed;
}

int runVerify(const Arguments& args, const std::string& password)
{
    if (args.positional.size() != 2) {
        std::fputs("torbelle-vmz: verify needs PKG\n", stderr);
        return kUsage;
    }
    std::vector<PackageMemberInfo> members;
    const bool complete = listPackageMembers(args.positional[1], password, members);
    // A listing that breaks off counts as one failure, so a damaged package cannot pass merely
    // because the members before the damage are good. Three good members then give "3 members
    // checked, 1 failure".
    int failures = complete ? 0 : 1;
    if (!complete)
        std::fprintf(stderr, "torbelle-vmz: %s cannot be read to its end\n", args.positional[1].c_str());
    std::size_t checked = 0;
    // By position, so that a name another begins with ("a.txt", "a.txt.bak") checks its own member.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const PackageMemberInfo& m = members[i];
        // Folders have no bytes to check and are not counted, but they still take up a position,
        // so i must run over the full listing.
        if (m.directory)
            continue;
        MediaBytes bytes;
        const PackageStatus status = readPackageMemberAt(args.positional[1], i, password, bytes);
        ++checked;
        if (status != PackageStatus::Ok) {
            std::printf("FAILED %s (%s)\n", m.name.c_str(), describePackageStatus(status));
            ++failures;
        } else {
            std::printf("ok     %s\n", m.name.c_str());
        }
    }
    // The summary goes to standard error, leaving one result line per member on standard output.
    std::fprintf(stderr, "torbelle-vmz: %zu members checked, %d failure%s\n", checked, failures,
                 failures == 1 ? "" : "s");
    return failures == 0 ? kOk : kFailed;
}

} // namespace

int main(int argc, char** argv)
{
    // Help is answered before the command and password are looked at, so it works without either.
    Arguments args;
    if (!parseArguments(argc, argv, args)) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    if (args.help) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    if (args.positional.empty()) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    std::string password;
    // The password is obtained before the command is compared, so an unreadable password file is
    // reported first even when the command is unknown.
    if (!readPassword(args, password))
        return kFailed;
    const std::string& command = args.positional[0];
    if (command == "build")
        return runBuild(args, password);
    if (command == "list")
        return runList(args, password);
    if (command == "cat")
        return runCat(args, password);
    if (command == "verify")
        return runVerify(args, password);
    std::fprintf(stderr, "torbelle-vmz: unknown command %s\n", command.c_str());
    std::fputs(kUsageText, stderr);
    return kUsage;
}
