// The package writer: one key derivation per archive, a fresh IV per header and member.
#include "media/CRarWriter.h"

#include "media/DiskPath.h"
#include "media/RarBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

inline constexpr std::uint64_t kHostUnix = 1;
inline constexpr std::uint64_t kFileHasTime = 0x02;
inline constexpr std::uint64_t kFileHasCrc = 0x04;
inline constexpr std::uint64_t kEncryptionHasCheck = 0x01;
inline constexpr std::uint64_t kEncryptionKeyedChecksums = 0x02;

// Rounds the size up to whole AES blocks: 20 bytes become (20 + 15) & ~15 = 32, 16 stay 16 and an
// empty string stays empty.
void padTo16(std::string& data)
{
    data.resize((data.size() + 15) & ~std::size_t{15}, '\0');
}

// Gives "x/y" for "x/y/a.vmz", "/" for "/a.vmz" and "." for a bare name, so finish() has a folder
// it can open.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

} // namespace

CRarWriter::~CRarWriter()
{
    abandon();
}

// Ends the whole archive, not just the current step: the temporary file is removed and later calls
// find no open file. Callers build the message before the call, so its errno text is taken before
// fclose and unlink can change errno.
bool CRarWriter::fail(const std::string& message)
{
    m_error = message;
    abandon();
    return false;
}

// A non-null m_file means that an unfinished temporary file exists; when it is null there is
// nothing to delete, so repeated calls are harmless.
void CRarWriter::abandon()
{
    if (m_file == nullptr)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    ::unlink(m_temporaryPath.c_str());
}

bool CRarWriter::open(const std::string& path, const std::string& password, const RarWriteOptions& options)
{
    // Reopening a writer drops an archive that was started but not finished.
    abandon();
    if (password.empty())
        return fail("the package password is empty");
    if (options.kdfCount < 1 || options.kdfCount > 24)
        return fail("the key derivation count must be 1 to 24");
    m_path = path;
    m_options = options;
    // The same folder as the target keeps the later rename within one file system, and the process
    // id keeps builds by different processes apart.
    m_temporaryPath = path + ".tmp" + std::to_string(::getpid());
    m_file = std::fopen(m_temporaryPath.c_str(), "wb");
    if (m_file == nullptr)
        return fail("cannot create " + m_temporaryPath + ": " + std::strerror(errno));
    if (!randomBytes(m_salt.data(), m_salt.size()))
        return fail("no random bytes for the salt");
    // Derivation is deliberately slow, so it runs once per open(); headers and members then share
    // the key and differ by their IVs.
    m_keys = deriveRar5KeysUncached(password, m_salt, options.kdfCount);

    // The length is given explicitly because the signature itself ends in a zero byte, which a
    // string length would miss.
    if (!write("Rar!\x1A\x07\x01\x00", 8))
        return false;
    // This header goes out through write(), not writeHeader(): a reader needs the salt and count
    // in plain form before it can derive the key for the sealed headers that follow.
    if (options.encryptNames) {
        std::string body;
        putVint(body, 0);
        putVint(body, kEncryptionHasCheck);
        putU8(body, static_cast<std::uint8_t>(options.kdfCount));
        body.append(reinterpret_cast<const char*>(m_salt.data()), m_salt.size());
        body.append(reinterpret_cast<const char*>(m_keys.passwordCheck.data()), m_keys.passwordCheck.size());
        const auto sum = passwordCheckSum(m_keys.passwordCheck);
        body.append(reinterpret_cast<const char*>(sum.data()), sum.size());
        const std::string header = makeRar5Header(4, 0, body, {}, 0);
        if (!write(header.data(), header.size()))
            return false;
    }
    std::string main;
    putVint(main, 0);
    return writeHeader(makeRar5Header(1, 0, main, {}, 0));
}

// Builds the extra area of a file header: what a reader needs to derive the key, check the
// password and decrypt this one member. The salt is repeated in each record, so members can be
// read even when no archive-wide encryption header was written.
std::string CRarWriter::encryptionRecord(const AesBlock& iv) const
{
    std::string record;
    putVint(record, 0x01);
    putVint(record, 0);
    putVint(record, kEncryptionHasCheck | kEncryptionKeyedChecksums);
    putU8(record, static_cast<std::uint8_t>(m_options.kdfCount));
    record.append(reinterpret_cast<const char*>(m_salt.data()), m_salt.size());
    record.append(reinterpret_cast<const char*>(iv.data()), iv.size());
    record.append(reinterpret_cast<const char*>(m_keys.passwordCheck.data()), m_keys.passwordCheck.size());
    const auto sum = passwordCheckSum(m_keys.passwordCheck);
    record.append(reinterpret_cast<const char*>(sum.data()), sum.size());
    std::string sized;
    // The size prefix counts the bytes after itself, so the record has to be complete before its
    // length can be written.
    putVint(sized, record.size());
    return sized + record;
}

bool CRarWriter::addFile(const std::string& name, const MediaBytes& bytes, std::uint32_t modifiedUnixTime)
{
    if (m_file == nullptr)
        return fail("the package is not open");
    // A refused member also abandons the archive, because fail() closes it; there is no skipping
    // one file and going on.
    if (name.empty() || bytes.size() > kMaxMemberBytes)
        return fail("cannot store " + name + ": " + (name.empty() ? "no name" : "larger than 512 MB"));
    AesBlock iv;
    if (!randomBytes(iv.data(), iv.size()))
        return fail("no random bytes for an IV");
    // Encryption works in place, so it gets a copy; the caller's bytes stay plain for the checksum
    // below.
    std::string data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    padTo16(data);
    if (!aesCbcEncrypt(m_keys.key.data(), 32, iv.data(), reinterpret_cast<std::uint8_t*>(data.data()), data.size()))
        return fail("encryption failed");

    std::string body;
    // The flags promise the time and CRC fields, which must therefore follow in this order after
    // the attributes.
    putVint(body, kFileHasTime | kFileHasCrc);
    // This is the unpadded size, while the header call below gets the padded one: for a 20-byte
    // member 20 and 32, which tells a reader to drop the last 12 bytes.
    putVint(body, bytes.size());
    // The octal Unix mode of a regular file with rw-r--r--, given to each member whatever its mode
    // on disk.
    putVint(body, 0100644);
    putU32(body, modifiedUnixTime);
    // The CRC covers the plain bytes without padding and is then keyed, as the
    // kEncryptionKeyedChecksums flag in the record announces.
    putU32(body, keyedCrc32(m_keys, crc32Of(bytes.data(), bytes.size())));
    putVint(body, 0);   // RAR 5.0 algorithm, stored, smallest dictionary
    putVint(body, kHostUnix);
    putVint(body, name.size());
    body += name;
    return writeHeader(makeRar5Header(2, 0, body, encryptionRecord(iv), data.size()))
        && write(data.data(), data.size());
}

// With encryptNames the output is a plain 16-byte IV followed by the padded, encrypted header; a
// reader takes the IV first to decrypt the rest. The main, file and end headers all pass through
// here.
bool CRarWriter::writeHeader(const std::string& header)
{
    if (!m_options.encryptNames)
        return write(header.data(), header.size());
    AesBlock iv;
    if (!randomBytes(iv.data(), iv.size()))
        return fail("no random bytes for an IV");
    std::string sealed = header;
    padTo16(sealed);
    if (!aesCbcEncrypt(m_keys.key.data(), 32, iv.data(), reinterpret_cast<std::uint8_t*>(sealed.data()), sealed.size()))
        return fail("encryption failed");
    return write(iv.data(), iv.size()) && write(sealed.data(), sealed.size());
}

bool CRarWriter::write(const void* data, std::size_t size)
{
    // This also catches finish() on a writer that was not opened or has failed, before the flush
    // there could touch a null file.
    if (m_file == nullptr)
        return fail("the package is not open");
    // An empty member has no data to write, so size 0 counts as success.
    if (size > 0 && std::fwrite(data, 1, size, m_file) != size)
        return fail("cannot write " + m_temporaryPath + ": " + std::strerror(errno));
    return true;
}

bool CRarWriter::finish()
{
    std::string end;
    putVint(end, 0);
    if (!writeHeader(makeRar5Header(5, 0, end, {}, 0)))
        return false;
    // fflush hands the buffered bytes to the system and fsync puts them on disk. Both come before
    // the rename, so the target name does not point at contents a crash could still lose.
    if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0)
        return fail("cannot flush " + m_temporaryPath + ": " + std::strerror(errno));
    std::fclose(m_file);
    // From here abandon() does nothing, so the destructor leaves the finished file alone; a failed
    // rename must therefore unlink the temporary file itself.
    m_file = nullptr;
    if (std::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0) {
        m_error = "cannot rename onto " + m_path + ": " + std::strerror(errno);
        ::unlink(m_temporaryPath.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. It is a best effort: the package is
    // already in place, so failure here is not reported.
    const int folder = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Lists and sorts first, then writes. Each early return after open() lets the writer's destructor
// remove the temporary file, so the old package survives.
bool buildPackage(const std::string& path, const std::string& folder, const std::string& password,
                  const RarWriteOptions& options, const BuildProgress& progress, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        error = folder + " is not a folder";
        return false;
    }
    // The weakly canonical form also works for a package that does not exist yet, and lets
    // differently spelled paths compare equal.
    const fs::path target = fs::weakly_canonical(path, failure);
    std::vector<std::pair<std::string, fs::path>> files;
    for (auto it = fs::recursive_directory_iterator(folder, failure); !failure && it != fs::recursive_directory_iterator();
         it.increment(failure)) {
        // Folders get no entry of their own, so empty ones leave no trace in the package.
        if (!it->is_regular_file(failure))
            continue;
        if (fs::weakly_canonical(it->path(), failure) == target)
            continue;   // never pack the package into itself
        files.emplace_back(fs::relative(it->path(), folder, failure).generic_string(), it->path());
    }
    if (failure) {
        error = "cannot list " + folder + ": " + failure.message();
        return false;
    }
    // Directory order is unspecified; sorting by member name gives the same order on each build.
    std::sort(files.begin(), files.end());

    // Opened only after the listing, so its temporary file cannot turn up among the files when the
    // target lies inside the folder.
    CRarWriter writer;
    if (!writer.open(path, password, options)) {
        error = writer.getError();
        return false;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        MediaBytes bytes;
        struct stat info {};
        // Each file is held in memory whole, one at a time; one that cannot be read or exceeds
        // kMaxMemberBytes stops the build.
        if (!readDiskFile(files[i].second.string(), bytes) || ::stat(files[i].second.c_str(), &info) != 0) {
            error = "cannot read " + files[i].second.string();
            return false;
        }
        if (!writer.addFile(files[i].first, bytes, static_cast<std::uint32_t>(info.st_mtime))) {
            error = writer.getError();
            return false;
        }
        if (progress)
            progress(i + 1, files.size());
    }
    if (!writer.finish()) {
        error = writer.getError();
        return false;
    }
    return true;
}
