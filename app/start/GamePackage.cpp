// Finding the media package.
#include "app/start/GamePackage.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

std::string installedGamePackage()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // TORBELLE_SHARE_FROM_BIN is the install's share folder as seen from its bin folder.
    return (program.parent_path() / TORBELLE_SHARE_FROM_BIN / kGamePackageName).lexically_normal().string();
}

std::string findGamePackage(const std::string& dataFolder)
{
    if (!dataFolder.empty())
        return (fs::path(dataFolder) / kGamePackageName).string();
    if (isFile(kGamePackageName))
        return kGamePackageName;
    const std::string installed = installedGamePackage();
    if (!installed.empty() && isFile(installed))
        return installed;
    return kGamePackageName;
}
