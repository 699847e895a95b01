// Fuzzes the locator functions: kinds, package and zip splits, resolution, texture pack locators.
#include "media/MediaKind.h"
#include "media/MediaLocator.h"
#include "media/TexturePack.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string locator(reinterpret_cast<const char*>(data), size);
    const char* text = locator.c_str();   // stops at the first zero byte, as a locator does
    MediaKindOf(text);
    endsWithNoCase(text, ".audio");
    std::string archive;
    std::string member;
    splitPackageLocator(text, archive, member);
    splitZipLocator(text, archive, member);
    ResolveForFileSystem(text);
    TexturePackEntry entry;
    ReadTexturePackEntry(text, entry);
    return 0;
}
