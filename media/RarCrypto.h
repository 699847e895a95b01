// The cryptography of RAR packages: key derivation (cached), AES-CBC, CRC32, BLAKE2sp and keyed checksums.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Rar5Salt = std::array<std::uint8_t, 16>;
using AesBlock = std::array<std::uint8_t, 16>;

/// What RAR 5.0 derives from a password: the AES-256 key, the key of the keyed checksums and
/// the 8-byte password check value.
struct Rar5Keys {
    std::array<std::uint8_t, 32> key {};
    std::array<std::uint8_t, 32> hashKey {};
    std::array<std::uint8_t, 8> passwordCheck {};
};

/// PBKDF2-HMAC-SHA256 over the UTF-8 password and salt with 2^kdfCount rounds (and 16 and 32
/// more for the checksum key and check value). Cached by (password, salt, rounds).
Rar5Keys deriveRar5Keys(const std::string& password, const Rar5Salt& salt, int kdfCount);
/// The same without the cache.
Rar5Keys deriveRar5KeysUncached(const std::string& password, const Rar5Salt& salt, int kdfCount);

/// The RAR 3.x AES-128 key and IV: SHA-1 over the UTF-16LE password and 8-byte salt repeated
/// 0x40000 times with a counter. Cached by (password, salt).
struct Rar3Keys {
    AesBlock key {};
    AesBlock iv {};
};
Rar3Keys deriveRar3Keys(const std::string& password, const std::uint8_t* salt8);
Rar3Keys deriveRar3KeysUncached(const std::string& password, const std::uint8_t* salt8);

/// Forgets every cached key.
void clearRarKeyCache();

/// AES-CBC without padding over whole 16-byte blocks, in place; keyBytes 16 or 32. False when
/// size is not a multiple of 16 or the cipher fails.
bool aesCbcDecrypt(const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t size);
bool aesCbcEncrypt(const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t size);

/// CRC32 as RAR and zip use it.
std::uint32_t crc32Of(const std::uint8_t* data, std::size_t size, std::uint32_t start = 0);

/// BLAKE2sp-256, the hash RAR 5.0 stores for members archived with BLAKE2 instead of CRC32.
std::array<std::uint8_t, 32> blake2spOf(const std::uint8_t* data, std::size_t size);

/// A CRC32 turned into RAR 5.0's keyed form: HMAC-SHA256 with the checksum key, folded to 32 bits.
std::uint32_t keyedCrc32(const Rar5Keys& keys, std::uint32_t crc);

/// A BLAKE2sp digest turned into RAR 5.0's keyed form: HMAC-SHA256 with the checksum key.
std::array<std::uint8_t, 32> keyedDigest(const Rar5Keys& keys, const std::array<std::uint8_t, 32>& digest);

/// The 4-byte checksum stored after the password check value (first bytes of its SHA-256).
std::array<std::uint8_t, 4> passwordCheckSum(const std::array<std::uint8_t, 8>& check);

/// Cryptographically random bytes; false when the system source fails.
bool randomBytes(std::uint8_t* out, std::size_t size);
