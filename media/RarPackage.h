// Reading members of password-protected RAR packages (RAR 5.0 and RAR 2.9/4.x) into memory.
#pragma once

#include "media/MediaBytes.h"

#include <cstdint>
#include <string>
#include <vector>

/// The outcome of a member read. BadData is a wrong password or damaged data: the member reads
/// as not found, never as wrong bytes.
enum class PackageStatus {
    Ok,
    NotFound,       // no entry of the archive matches the member name
    BadData,        // damaged archive, checksum mismatch (or a wrong password the archive cannot tell)
    OpenFailed,     // the archive cannot be opened or is not a RAR archive
    WrongPassword,  // the password is missing, or the archive's password check proves it wrong
    Unsupported,    // a later file of a solid RAR 2.9 (RAR 4) archive, which cannot be decoded here
};

/// Whether a read failed on the archive's data rather than on finding the member: what the
/// game treats as the bad-data result (BadData, WrongPassword, Unsupported).
constexpr bool isBadDataResult(PackageStatus status)
{
    return status == PackageStatus::BadData || status == PackageStatus::WrongPassword
        || status == PackageStatus::Unsupported;
}

/// The operator's words for a status ("wrong password", ...).
const char* describePackageStatus(PackageStatus status);

/// One member as the archive lists it.
struct PackageMemberInfo {
    std::string name;            // "/" between folders
    std::uint64_t size = 0;      // unpacked bytes
    std::uint64_t packedSize = 0;
    int method = 0;              // 0 stored, 1 to 5 compressed
    bool encrypted = false;
    bool directory = false;
};

/// Reads the first member whose stored name equals member without regard to case over the
/// stored name's length ("/" and "\" alike), in archive order, with the given password.
/// Folder entries never match. The archive's index and derived keys are cached between calls
/// and dropped when the file's size or modification time changes; so is the stream of the
/// last solid archive read, decoded once for all its members.
PackageStatus readPackageMember(const std::string& archive, const std::string& member,
                                const std::string& password, MediaBytes& bytes);

/// Reads the member at position position of listPackageMembers' list (folders counted), so
/// that a tool reading every member gets each one, whatever the names.
PackageStatus readPackageMemberAt(const std::string& archive, std::size_t position, const std::string& password,
                                  MediaBytes& bytes);

/// For an operator naming a member: the first entry whose name is exactly member, and only
/// when there is none, the game's rule above.
PackageStatus readPackageMemberExact(const std::string& archive, const std::string& member,
                                     const std::string& password, MediaBytes& bytes);

/// readPackageMember with the package password; true on Ok.
bool ReadPackageMember(const char* archive, const char* member, MediaBytes& bytes);

/// Reads the archive's index and derives its key by reading its smallest member, so that the
/// readers after it find both cached; quiet about any failure, which they meet and report.
void preparePackage(const std::string& archive, const std::string& password);

/// Lists the archive's entries (folders included) in archive order; false when it cannot be
/// opened or its headers cannot be read (wrong password for encrypted names).
bool listPackageMembers(const std::string& archive, const std::string& password,
                        std::vector<PackageMemberInfo>& members);

/// Reading without the caches: every call reopens the archive, walks its headers from the start
/// and derives its keys afresh. For comparison and tests.
PackageStatus readPackageMemberUncached(const std::string& archive, const std::string& member,
                                        const std::string& password, MediaBytes& bytes);

/// Forgets every cached archive index, derived key and decoded solid stream.
void clearPackageCaches();
