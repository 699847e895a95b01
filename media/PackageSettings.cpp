// The package settings: fixed-size texts as the engine start and the game set them.
#include "media/PackageSettings.h"

#include <cstdlib>
#include <cstring>

namespace {

// Main thread sets these before any media loads; readers only read them afterwards.
char g_packageName[kPackageTextBytes] = {};
char g_packagePassword[kPackageTextBytes] = {};
char g_mediaRoot[kMediaRootBytes] = {};

// The password the shipped package is built with; a deployment overrides it through the
// environment rather than by rebuilding.
constexpr const char* kBuiltInPackagePassword = "@!q93~=kpl)(&NRbmzY)(!Xttjw";
static_assert(std::char_traits<char>::length(kBuiltInPackagePassword) == 27);

void copyInto(char* block, std::size_t size, const char* text)
{
    std::memset(block, 0, size);
    if (text != nullptr)
        std::strncpy(block, text, size - 1);
}

} // namespace

void SetPackageName(const char* name) { copyInto(g_packageName, sizeof g_packageName, name); }
void SetPackagePassword(const char* password) { copyInto(g_packagePassword, sizeof g_packagePassword, password); }
const char* GetPackageName() { return g_packageName; }
const char* GetPackagePassword() { return g_packagePassword; }

void SetMediaRoot(const char* folder) { copyInto(g_mediaRoot, sizeof g_mediaRoot, folder); }

const char* GetMediaRoot()
{
    return g_mediaRoot[0] != '\0' ? g_mediaRoot : nullptr;
}

std::string defaultPackagePassword()
{
    const char* fromEnvironment = std::getenv("TORBELLE_PACKAGE_PASSWORD");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0')
        return fromEnvironment;
    return kBuiltInPackagePassword;
}
