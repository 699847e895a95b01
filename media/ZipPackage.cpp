// Zip members through minizip; the first item whose name begins with the wanted one is read.
#include "media/ZipPackage.h"

#include "media/DiskPath.h"
#include "media/RarCrypto.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unzip.h>
#include <zlib.h>

namespace {

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

/// The traditional zip cipher (PKWARE): three keys stirred by CRC32 steps over each plain byte.
/// Debian's minizip is built without its own decryption, so it is done here on the raw item.
class ZipDecrypter {
public:
    explicit ZipDecrypter(const char* password) : m_table(get_crc_table())
    {
        for (const char* c = password; *c != '\0'; ++c)
            update(static_cast<std::uint8_t>(*c));
    }

    void decrypt(std::uint8_t* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t temp = (m_keys[2] & 0xFFFF) | 2;
            data[i] ^= static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
            update(data[i]);
        }
    }

private:
    std::uint32_t crcStep(std::uint32_t crc, std::uint8_t byte) const
    {
        return static_cast<std::uint32_t>(m_table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
    }

    void update(std::uint8_t plain)
    {
        m_keys[0] = crcStep(m_keys[0], plain);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = crcStep(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
    }

    const z_crc_t* m_table;
    std::uint32_t m_keys[3] = { 0x12345678u, 0x23456789u, 0x34567890u };
};

inline constexpr std::size_t kEncryptionHeaderBytes = 12;

/// The raw bytes of the current item (still packed, and encrypted when it is).
bool readRawItem(unzFile zip, const unz_file_info64& info, int& method, MediaBytes& raw)
{
    if (info.compressed_size > kMaxMemberBytes + kEncryptionHeaderBytes)
        return false;
    int level = 0;
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
        return false;
    raw.resize(static_cast<std::size_t>(info.compressed_size));
    std::size_t done = 0;
    while (done < raw.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(raw.size() - done, 1u << 20));
        const int got = unzReadCurrentFile(zip, raw.data() + done, chunk);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    unzCloseCurrentFile(zip);
    return done == raw.size();
}

/// Removes the encryption: the 12-byte header's last byte must match the CRC's (or, with a data
/// descriptor, the time's) high byte, which rejects most wrong passwords before inflating.
bool decryptItem(const unz_file_info64& info, const char* password, MediaBytes& raw)
{
    if (password == nullptr || password[0] == '\0' || raw.size() < kEncryptionHeaderBytes)
        return false;
    ZipDecrypter decrypter(password);
    decrypter.decrypt(raw.data(), raw.size());
    const std::uint8_t check = raw[kEncryptionHeaderBytes - 1];
    const bool descriptor = (info.flag & 0x08) != 0;
    if (check != (descriptor ? ((info.dosDate >> 8) & 0xFF) : (info.crc >> 24)))
        return false;
    raw.erase(raw.begin(), raw.begin() + kEncryptionHeaderBytes);
    return true;
}

bool inflateRaw(const MediaBytes& packed, std::uint64_t size, MediaBytes& bytes)
{
    bytes.resize(static_cast<std::size_t>(size));
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = bytes.data();
    stream.avail_out = static_cast<uInt>(bytes.size());
    const int status = inflate(&stream, Z_FINISH);
    const bool ok = (status == Z_STREAM_END || (status == Z_BUF_ERROR && bytes.empty())) && stream.total_out == size;
    inflateEnd(&stream);
    return ok;
}

/// Unpacks the current item whole; false on a read error, a wrong password or a CRC mismatch.
bool unpackCurrent(unzFile zip, const unz_file_info64& info, const char* password, MediaBytes& bytes)
{
    if (info.uncompressed_size > kMaxMemberBytes)
        return false;
    int method = 0;
    MediaBytes raw;
    if (!readRawItem(zip, info, method, raw))
        return false;
    if ((info.flag & 0x01) && !decryptItem(info, password, raw))
        return false;
    bool ok = false;
    if (method == 0) {
        ok = raw.size() == info.uncompressed_size;
        bytes = std::move(raw);
    } else if (method == Z_DEFLATED) {
        ok = inflateRaw(raw, info.uncompressed_size, bytes);
    }
    ok = ok && crc32Of(bytes.data(), bytes.size()) == info.crc;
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
            return unpackCurrent(zip.get(), info, password, bytes);
        status = unzGoToNextFile(zip.get());
    }
    return false;
}
