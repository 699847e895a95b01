// Zip members through minizip; the first item whose name begins with the wanted one is read.
#include "media/ZipPackage.h"

#include "media/DiskPath.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unzip.h>

namespace {

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

/// Unpacks the current item whole; false on a read error, a wrong password or a CRC mismatch.
bool unpackCurrent(unzFile zip, const char* password, std::uint64_t size, MediaBytes& bytes)
{
    if (size > kMaxMemberBytes)
        return false;
    const char* pw = (password != nullptr && password[0] != '\0') ? password : nullptr;
    if (unzOpenCurrentFilePassword(zip, pw) != UNZ_OK)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        const int got = unzReadCurrentFile(zip, bytes.data() + done, chunk);
        if (got <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // A wrong traditional password shows as a CRC error once the whole item has been read.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    if (!ok)
        bytes.clear();
    return ok;
}

} // namespace

bool ReadZipMember(const char* archive, const char* member, const char* password, MediaBytes& bytes)
{
    if (archive == nullptr || member == nullptr)
        return false;
    const std::string path = findDiskFile(archive);
    if (path.empty())
        return false;
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(path.c_str()));
    if (!zip)
        return false;
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        return false;
    const std::size_t wantedLength = std::strlen(member);
    int status = unzGoToFirstFile(zip.get());
    for (ZPOS64_T i = 0; i < global.number_entry && status == UNZ_OK; ++i) {
        unz_file_info64 info {};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (::strncasecmp(name, member, wantedLength) == 0)
            return unpackCurrent(zip.get(), password, info.uncompressed_size, bytes);
        status = unzGoToNextFile(zip.get());
    }
    return false;
}
