// Key derivation with keyed HMAC states, a small key cache, OpenSSL's digests and AES, and
// libb2's BLAKE2sp.
#include "media/RarCrypto.h"

#include <blake2.h>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <tuple>
#include <zlib.h>

namespace {

// Derives RAR package keys from passwords and supplies the ciphers, checksums and random bytes
// that go with them. A derivation request goes through a cache shared by all threads, and on a
// miss runs many HMAC-SHA256 rounds for RAR 5.0 or one long SHA-1 for RAR 3.x. The checksum key
// that comes out of the RAR 5.0 derivation then keys the stored CRC32 and BLAKE2sp values. OpenSSL
// contexts are held by owning pointers here, so early returns do not leak them; the AES routine
// frees its own by hand.
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestFree>;

/// HMAC-SHA256 over OpenSSL's EVP digests with the inner and outer states keyed once: each MAC
/// copies them, so a round of the key derivation costs two compressions and no key set-up.
class FastHmacSha256 {
public:
    FastHmacSha256(const std::uint8_t* key, std::size_t size)
    {
        // HMAC wants a key of exactly one 64-byte SHA-256 block. A 20-byte key fills bytes 0 to 19
        // and leaves the rest zero, while a 70-byte key is first replaced by its 32-byte digest.
        std::uint8_t block[64] = {};
        if (size > sizeof block)
            EVP_Digest(key, size, block, nullptr, EVP_sha256(), nullptr);
        else if (size > 0)
            std::memcpy(block, key, size);
        // The three contexts are members with initializers, so they exist before this body runs;
        // the null tests come first because keyState uses the pointers unchecked.
        m_ok = m_inner && m_outer && m_work && keyState(m_inner.get(), block, 0x36) && keyState(m_outer.get(), block, 0x5c);
    }
    explicit FastHmacSha256(const std::string& key)
        : FastHmacSha256(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()) {}

    /// The 32-byte MAC of data into out (which may be data); zeros when OpenSSL failed.
    void mac(const std::uint8_t* data, std::size_t size, std::uint8_t* out) const
    {
        // The inner digest goes to a local and out is written only by the last step, after data
        // has been consumed. That is what lets the key derivation pass the same buffer as input
        // and output.
        std::uint8_t innerDigest[32];
        const bool ok = m_ok && finish(m_inner.get(), data, size, innerDigest)
                     && finish(m_outer.get(), innerDigest, sizeof innerDigest, out);
        if (!ok)
            std::memset(out, 0, 32);
    }

private:
    static bool keyState(EVP_MD_CTX* state, const std::uint8_t* block, std::uint8_t padByte)
    {
        std::uint8_t pad[64];
        for (int i = 0; i < 64; ++i)
            pad[i] = block[i] ^ padByte;
        return EVP_DigestInit_ex(state, EVP_sha256(), nullptr) == 1 && EVP_DigestUpdate(state, pad, sizeof pad) == 1;
    }

    // Copies the keyed state into m_work before hashing, because finalizing ends a context; the
    // keyed originals stay reusable for the next MAC.
    bool finish(EVP_MD_CTX* keyed, const std::uint8_t* data, std::size_t size, std::uint8_t* out) const
    {
        return EVP_MD_CTX_copy_ex(m_work.get(), keyed) == 1 && EVP_DigestUpdate(m_work.get(), data, size) == 1
            && EVP_DigestFinal_ex(m_work.get(), out, nullptr) == 1;
    }

    DigestContext m_inner { EVP_MD_CTX_new() };
    DigestContext m_outer { EVP_MD_CTX_new() };
    DigestContext m_work { EVP_MD_CTX_new() };   // the state each MAC runs in, so one thread at a time
    bool m_ok = false;
};

/// SHA-256 of data, in one call.
std::array<std::uint8_t, 32> sha256Of(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, 32> digest {};
    EVP_Digest(data, size, digest.data(), nullptr, EVP_sha256(), nullptr);
    return digest;
}

using Rar5CacheKey = std::tuple<std::string, Rar5Salt, int>;
using Rar3CacheKey = std::pair<std::string, std::array<std::uint8_t, 8>>;

// Shared by the readers of every thread; derivations run outside the cache's lock.
std::mutex g_cacheMutex;
// Taken before g_cacheMutex when both are needed; keep that order, or two threads can deadlock.
// Both key formats share it, so a RAR 3.x derivation also waits for a RAR 5.0 one.
std::mutex g_deriveMutex;
std::map<Rar5CacheKey, Rar5Keys> g_rar5Cache;
std::map<Rar3CacheKey, Rar3Keys> g_rar3Cache;
// The limit for each map separately. Reaching it empties the whole map, so the 65th distinct key
// ends up as the only entry.
inline constexpr std::size_t kMaxCachedKeys = 64;

/// The keys cached under cacheKey, else derive()'s, stored for next time.
template <typename CacheKey, typename Keys, typename Derive>
Keys cachedKeys(std::map<CacheKey, Keys>& cache, const CacheKey& cacheKey, Derive derive)
{
    {
        std::lock_guard lock(g_cacheMutex);
        if (auto it = cache.find(cacheKey); it != cache.end())
            return it->second;
    }
    // One derivation at a time: readers on several threads that open the same package at once
    // wait for the first one's keys instead of each spending the rounds again.
    std::lock_guard deriving(g_deriveMutex);
    {
        // Second look, now holding the derivation lock: a thread that waited above finds the keys
        // the first one stored. The derive callback must not come back into this function, since
        // g_deriveMutex is not recursive.
        std::lock_guard lock(g_cacheMutex);
        if (auto it = cache.find(cacheKey); it != cache.end())
            return it->second;
    }
    const Keys keys = derive();
    std::lock_guard lock(g_cacheMutex);
    if (cache.size() >= kMaxCachedKeys)
        cache.clear();
    cache.emplace(cacheKey, keys);
    // Returned by value, as a reference into the map would dangle once another thread clears it.
    return keys;
}

// Produces the UTF-16 code units that the RAR 3.x derivation hashes. The bytes C3 A9 give 0x03
// shifted left by 6, or'ed with 0x29, which is the single unit 0x00E9.
std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t c = static_cast<std::uint8_t>(text[i]);
        std::uint32_t code = c;
        std::size_t extra = 0;
        if (c >= 0xF0) { code = c & 0x07; extra = 3; }
        else if (c >= 0xE0) { code = c & 0x0F; extra = 2; }
        else if (c >= 0xC0) { code = c & 0x1F; extra = 1; }
        if (i + extra >= text.size())
            break;   // a sequence cut short ends the text
        for (std::size_t k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        i += extra + 1;
        // Code points beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // whose upper bits give D83D and whose lower ten give DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Works in place, so a failure part way leaves data partly transformed and the caller must discard
// it.
bool aesCbc(bool encrypt, const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* iv,
            std::uint8_t* data, std::size_t size)
{
    if (size % 16 != 0 || (keyBytes != 16 && keyBytes != 32))
        return false;
    if (size == 0)
        return true;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr)
        return false;
    const EVP_CIPHER* cipher = keyBytes == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
    // With padding left on, decryption would hold back the last block and written would fall short
    // of chunk. With it off and whole blocks only, no final call is needed.
    bool ok = EVP_CipherInit_ex(context, cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1
           && EVP_CIPHER_CTX_set_padding(context, 0) == 1;
    std::size_t done = 0;
    while (ok && done < size) {
        // OpenSSL takes an int length, so large buffers go in pieces of 2^30 bytes. That is a
        // multiple of 16, and the context carries the CBC chain from one piece to the next.
        const int chunk = static_cast<int>(std::min<std::size_t>(size - done, 1u << 30));
        int written = 0;
        ok = EVP_CipherUpdate(context, data + done, &written, data + done, chunk) == 1 && written == chunk;
        done += static_cast<std::size_t>(chunk);
    }
    EVP_CIPHER_CTX_free(context);
    return ok;
}

} // namespace

Rar5Keys deriveRar5KeysUncached(const std::string& password, const Rar5Salt& salt, int kdfCount)
{
    const FastHmacSha256 hmac(password);
    std::uint8_t first[20];
    std::memcpy(first, salt.data(), salt.size());
    // The PBKDF2 block number 1, big-endian, after the 16 salt bytes. One 32-byte block is enough
    // for each output, so no further block number is used.
    first[16] = 0; first[17] = 0; first[18] = 0; first[19] = 1;
    std::uint8_t u[32];
    hmac.mac(first, sizeof first, u);
    std::uint8_t f[32];
    std::memcpy(f, u, sizeof f);

    // The key after 2^kdfCount rounds, the checksum key 16 rounds on, the check value 16 more.
    Rar5Keys keys;
    std::uint8_t* outputs[3] = { keys.key.data(), keys.hashKey.data(), nullptr };
    std::uint8_t checkValue[32];
    outputs[2] = checkValue;
    // One less than the power of two because the MAC above was already the first round: a kdfCount
    // of 15 leaves 32767 here.
    std::uint64_t rounds = (std::uint64_t{1} << kdfCount) - 1;
    // u and f are not reset between outputs, so each continues the same chain. With a kdfCount of
    // 15 the outputs are taken after 32768, 32784 and 32800 rounds.
    for (std::uint8_t* output : outputs) {
        for (std::uint64_t r = 0; r < rounds; ++r) {
            hmac.mac(u, sizeof u, u);
            for (int i = 0; i < 32; ++i)
                f[i] ^= u[i];
        }
        std::memcpy(output, f, 32);
        rounds = 16;
    }
    // Folds 32 bytes to 8 by XOR: byte 0 of the check combines bytes 0, 8, 16 and 24.
    for (int i = 0; i < 32; ++i)
        keys.passwordCheck[i % 8] ^= checkValue[i];
    return keys;
}

Rar5Keys deriveRar5Keys(const std::string& password, const Rar5Salt& salt, int kdfCount)
{
    return cachedKeys(g_rar5Cache, Rar5CacheKey{password, salt, kdfCount},
                      [&] { return deriveRar5KeysUncached(password, salt, kdfCount); });
}

Rar3Keys deriveRar3KeysUncached(const std::string& password, const std::uint8_t* salt8)
{
    const std::u16string wide = utf16FromUtf8(password);
    // Holds the password as UTF-16 with the low byte first, then the salt; this same block is
    // hashed again in each round.
    std::string raw;
    for (char16_t c : wide) {
        raw.push_back(static_cast<char>(c & 0xFF));
        raw.push_back(static_cast<char>(c >> 8));
    }
    raw.append(reinterpret_cast<const char*>(salt8), 8);

    constexpr std::uint32_t kRounds = 0x40000;
    Rar3Keys keys;
    const DigestContext context(EVP_MD_CTX_new());
    const DigestContext snapshot(EVP_MD_CTX_new());
    std::uint8_t digest[20] = {};
    if (!context || !snapshot || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1)
        return keys;
    for (std::uint32_t i = 0; i < kRounds; ++i) {
        EVP_DigestUpdate(context.get(), raw.data(), raw.size());
        // The round number in three bytes, low byte first; the highest, 0x3FFFF, fits.
        const std::uint8_t counter[3] = { static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                          static_cast<std::uint8_t>(i >> 16) };
        EVP_DigestUpdate(context.get(), counter, sizeof counter);
        // True every 16384 rounds, starting at round 0, so 16 times in all, once for each IV byte.
        // The digest is taken from a copy because finalizing the running context would end the
        // hash that the key still depends on.
        if (i % (kRounds / 16) == 0) {
            EVP_MD_CTX_copy_ex(snapshot.get(), context.get());
            EVP_DigestFinal_ex(snapshot.get(), digest, nullptr);
            keys.iv[i / (kRounds / 16)] = digest[19];
        }
    }
    EVP_DigestFinal_ex(context.get(), digest, nullptr);
    // The key is the first four digest words, each written little-endian.
    for (int word = 0; word < 4; ++word)
        for (int b = 0; b < 4; ++b)
            keys.key[word * 4 + b] = digest[word * 4 + 3 - b];
    return keys;
}

// Copies the salt into the cache key, so the entry does not depend on the caller's pointer
// afterwards.
Rar3Keys deriveRar3Keys(const std::string& password, const std::uint8_t* salt8)
{
    Rar3CacheKey cacheKey{password, {}};
    std::memcpy(cacheKey.second.data(), salt8, 8);
    return cachedKeys(g_rar3Cache, cacheKey, [&] { return deriveRar3KeysUncached(password, salt8); });
}

void clearRarKeyCache()
{
    // Guards both maps against lookups and inserts on other threads; it does not wait for a
    // derivation in progress.
    std::lock_guard lock(g_cacheMutex);
    g_rar5Cache.clear();
    g_rar3Cache.clear();
}

bool aesCbcDecrypt(const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t size)
{
    return aesCbc(false, key, keyBytes, iv, data, size);
}

bool aesCbcEncrypt(const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t size)
{
    return aesCbc(true, key, keyBytes, iv, data, size);
}

// Passing an earlier result as start continues that checksum over the next piece of data. Empty
// input returns start unchanged.
std::uint32_t crc32Of(const std::uint8_t* data, std::size_t size, std::uint32_t start)
{
    uLong crc = start;
    while (size > 0) {
        // zlib's length is a uInt, narrower than size_t on 64-bit platforms, hence the pieces.
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

// The null key and zero key length select the unkeyed hash; keyedDigest applies the key afterwards
// where one is used.
std::array<std::uint8_t, 32> blake2spOf(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, 32> digest {};
    ::blake2sp(digest.data(), data, nullptr, digest.size(), size, 0);
    return digest;
}

std::uint32_t keyedCrc32(const Rar5Keys& keys, std::uint32_t crc)
{
    // The CRC is serialized low byte first by shifts, so the MAC input is the same on any host
    // byte order.
    const std::uint8_t raw[4] = { static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                                  static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24) };
    std::uint8_t digest[32];
    FastHmacSha256(keys.hashKey.data(), keys.hashKey.size()).mac(raw, sizeof raw, digest);
    std::uint32_t folded = 0;
    // XORs the digest's eight 4-byte groups together as little-endian words: bytes 0, 4, 8 and so
    // on up to 28 meet in the lowest byte.
    for (int i = 0; i < 32; ++i)
        folded ^= static_cast<std::uint32_t>(digest[i]) << ((i & 3) * 8);
    return folded;
}

std::array<std::uint8_t, 32> keyedDigest(const Rar5Keys& keys, const std::array<std::uint8_t, 32>& digest)
{
    std::array<std::uint8_t, 32> out {};
    FastHmacSha256(keys.hashKey.data(), keys.hashKey.size()).mac(digest.data(), digest.size(), out.data());
    return out;
}

std::array<std::uint8_t, 4> passwordCheckSum(const std::array<std::uint8_t, 8>& check)
{
    const std::array<std::uint8_t, 32> digest = sha256Of(check.data(), check.size());
    return { digest[0], digest[1], digest[2], digest[3] };
}

bool randomBytes(std::uint8_t* out, std::size_t size)
{
    // RAND_bytes may report failure as 0 or -1, so only an exact 1 counts as success.
    return RAND_bytes(out, static_cast<int>(size)) == 1;
}
