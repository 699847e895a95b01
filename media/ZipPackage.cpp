// Zip members through libarchive, which also removes the traditional password and checks the
// CRC; the first item whose name begins with the wanted one is read.
#include "media/ZipPackage.h"

#include "media/DiskPath.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

using ArchiveReader = std::unique_ptr<archive, ArchiveFree>;

inline constexpr std::size_t kFirstBufferBytes = 1u << 16;

ArchiveReader openZip(const std::string& path, const char* password)
{
    ArchiveReader reader(archive_read_new());
    if (!reader || archive_read_support_format_zip(reader.get()) != ARCHIVE_OK)
        return nullptr;
    if (password != nullptr && password[0] != '\0' && archive_read_add_passphrase(reader.get(), password) != ARCHIVE_OK)
        return nullptr;
    if (archive_read_open_filename(reader.get(), path.c_str(), kFirstBufferBytes) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

/// The current item's unpacked bytes; false on a read error, a missing or wrong password, a CRC
/// mismatch, or more than kMaxMemberBytes.
bool readItem(archive* reader, archive_entry* entry, MediaBytes& bytes)
{
    if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > kMaxMemberBytes)
        return false;
    bytes.clear();
    std::uint8_t chunk[kFirstBufferBytes];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, chunk, sizeof chunk);
        if (got == 0)
            return true;
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > kMaxMemberBytes) {
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

} // namespace

bool ReadZipMember(const char* archivePath, const char* member, const char* password, MediaBytes& bytes)
{
    if (archivePath == nullptr || member == nullptr)
        return false;
    const std::string path = findDiskFile(archivePath);
    if (path.empty())
        return false;
    const ArchiveReader reader = openZip(path, password);
    if (!reader)
        return false;
    const std::size_t wantedLength = std::strlen(member);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        const char* name = archive_entry_pathname(entry);
        if (name != nullptr && ::strncasecmp(name, member, wantedLength) == 0)
            return readItem(reader.get(), entry, bytes);
    }
    return false;
}
