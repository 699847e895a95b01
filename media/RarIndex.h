// The member index of a RAR archive: one walk over its headers, RAR 5.0 or RAR 2.9 (4.x).
#pragma once

#include "media/CRarSource.h"
#include "media/RarCrypto.h"
#include "media/RarPackage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class RarFormat { Rar4, Rar5 };

/// One file header as the walk found it, with what reading its data needs.
struct RarMember {
    std::string name;                 // UTF-8, "/" between folders
    bool directory = false;
    bool encrypted = false;
    bool sizeKnown = true;
    std::uint64_t unpackedSize = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t dataOffset = 0;     // of the data area in the archive file
    bool hasCrc = false;
    std::uint32_t crc = 0;            // keyed when useMac
    int method = 0;                   // 0 stored, 1 to 5 compressed

    // RAR 5.0
    std::uint64_t compressionInfo = 0;
    std::uint64_t hostOs = 0;
    std::uint64_t attributes = 0;
    int kdfCount = 0;
    Rar5Salt salt {};
    AesBlock iv {};
    bool hasPasswordCheck = false;
    std::array<std::uint8_t, 8> passwordCheck {};
    bool useMac = false;
    bool hasBlake2 = false;
    std::array<std::uint8_t, 32> blake2 {};   // BLAKE2sp of the data, keyed when useMac

    // RAR 2.9 (4.x)
    std::uint16_t headFlags = 0;
    std::uint8_t hostOs4 = 0;
    std::uint32_t fileTime = 0;
    std::uint8_t unpackVersion = 0;
    std::uint8_t method4 = 0x30;
    std::uint32_t attributes4 = 0;
    std::string rawName;              // the name field as stored (the rebuilt archive copies it)
    std::array<std::uint8_t, 8> salt4 {};
};

struct RarIndex {
    RarFormat format = RarFormat::Rar5;
    bool solid = false;
    bool headerEncrypted = false;
    /// The walk stopped on a damaged or truncated header: members after it are unknown.
    bool damaged = false;
    std::vector<RarMember> members;
};

/// Largest header either format may have; bigger is damage.
inline constexpr std::uint32_t kMaxRarHeaderBytes = 2 * 1024 * 1024;
/// Headers the walk reads at most (a bound on damaged archives that loop on tiny blocks).
inline constexpr std::size_t kMaxRarMembers = 1u << 20;

/// Walks the archive's headers. OpenFailed: no RAR signature; WrongPassword: the headers are
/// encrypted and the password is missing or fails the archive's check; BadData: encrypted
/// headers that do not decrypt (a wrong password or damage). Ok otherwise, with index.damaged
/// when the walk hit damage.
PackageStatus readRarIndex(const CRarSource& source, const std::string& password, RarIndex& index);

/// Decodes RAR 4.x's name field: ASCII (or UTF-8 without a zero) and, after a zero byte, the
/// packed Unicode form; returns UTF-8.
std::string decodeRar4Name(const std::string& field, bool unicodeFlag);

/// Equality of a stored name and a wanted one as the package lookup uses it: without regard to
/// ASCII case, "/" and "\" alike, over the stored name's length.
bool rarNameMatches(const std::string& stored, const std::string& wanted);
