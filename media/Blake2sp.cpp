// BLAKE2s compression and the BLAKE2sp tree of eight leaves and one root.
#include "media/Blake2sp.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Computes a BLAKE2sp digest of a buffer held in memory, on the calling thread. blake2sp deals the
// 64-byte blocks in turn to eight leaf messages, hashes each with its own Blake2s object, and
// hashes the eight digests together in a root node. The constructor derives the starting state
// from the node's place in the tree; digest then alters that state and the byte counter, so one
// object serves one message only.
inline constexpr std::uint32_t kIv[8] = {
    0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u,
};

// Each row orders the sixteen message words for one of the ten rounds; compress takes two per mix
// call.
inline constexpr std::uint8_t kSigma[10][16] = {
    {  0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15 },
    { 14, 10,  4,  8,  9, 15, 13,  6,  1, 12,  0,  2, 11,  7,  5,  3 },
    { 11,  8, 12,  0,  5,  2, 15, 13, 10, 14,  3,  6,  7,  1,  9,  4 },
    {  7,  9,  3,  1, 13, 12, 11, 14,  2,  6,  5, 10,  4,  0, 15,  8 },
    {  9,  0,  5,  7,  2,  4, 10, 15, 14,  1, 11, 12,  6,  8,  3, 13 },
    {  2, 12,  6, 10,  0, 11,  8,  3,  4, 13,  7,  5, 15, 14,  1,  9 },
    { 12,  5,  1, 15, 14, 13,  4, 10,  0,  7,  6,  3,  9,  2,  8, 11 },
    { 13, 11,  7, 14, 12,  1,  3,  9,  5,  0, 15,  4,  8,  6,  2, 10 },
    {  6, 15, 14,  9, 11,  3,  0,  8, 12,  2, 13,  7,  1,  4, 10,  5 },
    { 10,  2,  8,  4,  7,  6,  1,  5, 15, 11,  9, 14,  3, 12, 13,  0 },
};

inline constexpr int kLeaves = 8;
inline constexpr std::size_t kBlock = 64;

// n must lie between 1 and 31, since a shift by 32 bits is undefined; mix passes 16, 12, 8 and 7.
std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t load32(const std::uint8_t* p)
{
    // Joining the bytes low first gives the same word on any host and needs no aligned pointer.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
         | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// One BLAKE2s hash with the tree parameters of a BLAKE2sp node.
class Blake2s {
public:
    Blake2s(std::uint64_t nodeOffset, std::uint8_t nodeDepth, bool lastNode) : m_lastNode(lastNode)
    {
        // Parameter block: digest 32, no key, fanout 8, depth 2, leaf length 0, node offset,
        // node depth, inner length 32, no salt or personalisation.
        std::uint8_t parameters[32] = { 32, 0, kLeaves, 2 };
        // Bytes 8 to 13 take the offset, low byte first; leaf 3 puts 3 in byte 8, which sets its
        // state apart from the other leaves'.
        for (int i = 0; i < 6; ++i)
            parameters[8 + i] = static_cast<std::uint8_t>(nodeOffset >> (8 * i));
        parameters[14] = nodeDepth;
        parameters[15] = 32;
        for (int i = 0; i < 8; ++i)
            m_h[i] = kIv[i] ^ load32(parameters + 4 * i);
    }

    /// Hashes the whole message at once.
    Blake2Digest digest(const std::uint8_t* data, std::size_t size)
    {
        // Strictly greater, so that a full last block is left for the final call: 64 bytes skip
        // the loop, 128 bytes pass through it once.
        while (size > kBlock) {
            m_counter += kBlock;
            compress(data, false);
            data += kBlock;
            size -= kBlock;
        }
        std::uint8_t last[kBlock] = {};
        std::memcpy(last, data, size);
        // The zero padding is not counted: a 70-byte message compresses with 64 and then 70. An
        // empty one still compresses a single zero block, with counter 0.
        m_counter += size;
        compress(last, true);
        Blake2Digest out;
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b)
                out[static_cast<std::size_t>(4 * i + b)] = static_cast<std::uint8_t>(m_h[i] >> (8 * b));
        return out;
    }

private:
    void compress(const std::uint8_t* block, bool final)
    {
        std::uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = load32(block + 4 * i);
        std::uint32_t v[16];
        for (int i = 0; i < 8; ++i) {
            v[i] = m_h[i];
            v[i + 8] = kIv[i];
        }
        v[12] ^= static_cast<std::uint32_t>(m_counter);
        v[13] ^= static_cast<std::uint32_t>(m_counter >> 32);
        if (final) {
            v[14] = ~v[14];
            // True for leaf 7 and for the root, each the last node of its level.
            if (m_lastNode)
                v[15] = ~v[15];
        }
        // Four mixes on the columns of the 4 by 4 state, then four on its diagonals.
        for (const auto& s : kSigma) {
            mix(v, 0, 4,  8, 12, m[s[0]],  m[s[1]]);
            mix(v, 1, 5,  9, 13, m[s[2]],  m[s[3]]);
            mix(v, 2, 6, 10, 14, m[s[4]],  m[s[5]]);
            mix(v, 3, 7, 11, 15, m[s[6]],  m[s[7]]);
            mix(v, 0, 5, 10, 15, m[s[8]],  m[s[9]]);
            mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
            mix(v, 2, 7,  8, 13, m[s[12]], m[s[13]]);
            mix(v, 3, 4,  9, 14, m[s[14]], m[s[15]]);
        }
        for (int i = 0; i < 8; ++i)
            m_h[i] ^= v[i] ^ v[i + 8];
    }

    static void mix(std::uint32_t* v, int a, int b, int c, int d, std::uint32_t x, std::uint32_t y)
    {
        v[a] = v[a] + v[b] + x;
        v[d] = rotr(v[d] ^ v[a], 16);
        v[c] = v[c] + v[d];
        v[b] = rotr(v[b] ^ v[c], 12);
        v[a] = v[a] + v[b] + y;
        v[d] = rotr(v[d] ^ v[a], 8);
        v[c] = v[c] + v[d];
        v[b] = rotr(v[b] ^ v[c], 7);
    }

    std::uint32_t m_h[8];
    std::uint64_t m_counter = 0;
    bool m_lastNode;
};

} // namespace

Blake2Digest blake2sp(const std::uint8_t* data, std::size_t size)
{
    // Leaf i takes the i-th 64-byte block of every 512-byte stripe.
    std::uint8_t leafDigests[kLeaves * 32];
    std::vector<std::uint8_t> leafInput;
    // No leaf gets more than this, so one allocation serves all eight.
    leafInput.reserve(size / kLeaves + kBlock);
    for (int leaf = 0; leaf < kLeaves; ++leaf) {
        leafInput.clear();
        // Of 600 bytes, leaf 0 takes 0 to 63 and 512 to 575, leaf 1 takes 64 to 127 and the short
        // 576 to 599. A leaf that starts past the end is still hashed, as an empty message.
        for (std::size_t at = static_cast<std::size_t>(leaf) * kBlock; at < size; at += kLeaves * kBlock)
            leafInput.insert(leafInput.end(), data + at, data + std::min(size, at + kBlock));
        const Blake2Digest d = Blake2s(static_cast<std::uint64_t>(leaf), 0, leaf == kLeaves - 1)
                                   .digest(leafInput.data(), leafInput.size());
        std::memcpy(leafDigests + 32 * leaf, d.data(), d.size());
    }
    return Blake2s(0, 1, true).digest(leafDigests, sizeof leafDigests);
}
