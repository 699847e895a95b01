// Finding the media package.
#include "app/start/GamePackage.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path& path)
{
    // The error code overload makes a missing or unreadable path count as no file instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

std::string packageBesideProgram()
{
    std::error_code error;
    const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {};
    // TORBELLE_SHARE_FROM_BIN is the install's share folder as seen from its bin folder.
    for (const char* folder : {TORBELLE_SHARE_FROM_BIN, "../game"}) {
        // Folds the ".." in the text alone: a program in /opt/bin with "../game" gives
        // /opt/game/data2.vmz.
        const fs::path package = (programFolder / folder / kGamePackageName).lexically_normal();
        if (isFile(package))
            return package.string();
    }
    return {};
}

std::string findGamePackage(const std::string& dataFolder)
{
    // A named folder is taken without checking that the package is there, so a wrong folder never
    // falls back to another copy.
    if (!dataFolder.empty())
        return (fs::path(dataFolder) / kGamePackageName).string();
    if (isFile(kGamePackageName))
        return kGamePackageName;
    const std::string beside = packageBesideProgram();
    return beside.empty() ? kGamePackageName : beside;
}
