// The header walk of both RAR formats, behind a self-extracting stub or not.
#include "media/RarIndex.h"

#include "media/RarBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds a list of an archive's members by walking its headers, without reading the members' data.
// readRarIndex looks for a signature at the start or behind a stub, and the bytes after this
// prefix choose walkRar5 or walkRar4. Each walker reads one block at a time, decrypting it once
// the archive has announced encrypted headers, turns file blocks into members, and jumps over the
// block's data to the next header. A break in the chain sets index.damaged and keeps the members
// found so far, while password and encryption-header problems come back as a status.
inline constexpr std::uint8_t kRarSignaturePrefix[6] = { 'R', 'a', 'r', '!', 0x1A, 0x07 };
// The scan reads 8 bytes more than this, so a signature that starts exactly at the limit is still
// seen whole.
inline constexpr std::uint64_t kMaxStubBytes = 4 * 1024 * 1024;

// RAR 5.0 header types and flags.
enum : std::uint64_t {
    // walkRar5 steps over blocks of any other type by their sizes alone.
    kRar5Main = 1, kRar5File = 2, kRar5Encryption = 4, kRar5End = 5,
};
// These two bits decide whether the size fields are present at all, and must agree with the ones
// makeRar5Header sets.
inline constexpr std::uint64_t kHasExtra = 0x0001;
inline constexpr std::uint64_t kHasData = 0x0002;

// RAR 2.9 block types and flags.
inline constexpr std::uint8_t kRar4Main = 0x73;
inline constexpr std::uint8_t kRar4File = 0x74;
inline constexpr std::uint8_t kRar4Service = 0x7A;
inline constexpr std::uint8_t kRar4End = 0x7B;
// Marks a block whose 7-byte common header is followed by a 32-bit data size.
inline constexpr std::uint16_t kRar4LongBlock = 0x8000;
inline constexpr std::uint16_t kRar4MainSolid = 0x0008;
// Set in the main header, which is itself still plain; the blocks after it are encrypted.
inline constexpr std::uint16_t kRar4MainEncryptedHeaders = 0x0080;

// Rounds up to whole AES blocks: 33 becomes 48, while 32 stays 32.
std::uint64_t roundUp16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

/// One decoded RAR 5.0 header: its bytes (CRC and size included), type, flags, where its
/// type-specific fields and extra area lie, and where it ends in the file.
struct Rar5Block {
    // Decrypted, with the AES padding already dropped, so bodyStart and extraStart index into this
    // buffer and not into the file.
    std::vector<std::uint8_t> bytes;
    std::uint64_t type = 0;
    std::uint64_t flags = 0;
    // Stays 0 when the flag for it is clear, as does dataSize; parsing therefore needs a fresh
    // block each time.
    std::uint64_t extraSize = 0;
    std::uint64_t dataSize = 0;
    // At most extraStart once parsing succeeds, so the type-specific fields span extraStart -
    // bodyStart bytes.
    std::size_t bodyStart = 0;
    std::size_t extraStart = 0;
    std::uint64_t end = 0;   // file offset just after the header (start of its data area)
};

/// Size prefix of a header: the CRC, then the vint size; 0 when malformed or too large.
std::uint64_t rar5HeaderTotal(const std::uint8_t* prefix, std::size_t available)
{
    // The size follows the 4-byte CRC. Callers pass at least 5 available bytes, which keeps this
    // subtraction from wrapping.
    RarByteReader reader(prefix + 4, available - 4);
    const std::uint64_t size = reader.vint();
    // position() is the length of the size field here, held to 3 bytes. The upper limit also
    // bounds the buffer the caller allocates from this number.
    if (reader.failed() || reader.position() > 3 || size == 0 || size > kMaxRarHeaderBytes)
        return 0;
    // The stored size leaves out the CRC and itself: a size of 300 takes two bytes, so the header
    // is 4 + 2 + 300 = 306 bytes.
    return 4 + reader.position() + size;
}

bool parseRar5Block(Rar5Block& block)
{
    RarByteReader check(block.bytes.data(), block.bytes.size());
    const std::uint32_t crc = check.u32();
    // The CRC covers everything after itself, the size field included. With encrypted headers this
    // is also where a wrong key shows up if the archive carries no password check.
    if (crc32Of(block.bytes.data() + 4, block.bytes.size() - 4) != crc)
        return false;
    // Steps over the size, which the caller has already used to cut the buffer.
    check.vint();
    block.type = check.vint();
    block.flags = check.vint();
    if (block.flags & kHasExtra)
        block.extraSize = check.vint();
    if (block.flags & kHasData)
        block.dataSize = check.vint();
    // Without this bound the subtraction below could wrap, or the extra area could start before
    // the body.
    if (check.failed() || block.extraSize > check.remaining())
        return false;
    block.bodyStart = check.position();
    // The extra area is the tail of the header, so it is located from the end.
    block.extraStart = block.bytes.size() - static_cast<std::size_t>(block.extraSize);
    return true;
}

bool readRar5Block(const CRarSource& source, std::uint64_t at, const Rar5Keys* headerKeys, Rar5Block& block)
{
    std::uint8_t prefix[16] = {};
    if (headerKeys == nullptr) {
        const std::uint64_t left = source.size() > at ? source.size() - at : 0;
        // Seven bytes hold the CRC and the longest accepted size field. Near the end of the file
        // fewer may be left, and five are enough for a one-byte size.
        const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(7, left));
        if (available < 5 || !source.readAt(at, prefix, available))
            return false;
        const std::uint64_t total = rar5HeaderTotal(prefix, available);
        if (total == 0)
            return false;
        block.bytes.resize(static_cast<std::size_t>(total));
        if (!source.readAt(at, block.bytes.data(), block.bytes.size()))
            return false;
        block.end = at + total;
        return parseRar5Block(block);
    }
    // An encrypted header: a 16-byte IV, then the header padded to whole AES blocks.
    AesBlock iv;
    if (!source.readAt(at, iv.data(), iv.size()) || !source.readAt(at + 16, prefix, 16))
        return false;
    std::uint8_t first[16];
    std::memcpy(first, prefix, 16);
    // Only the first block is decrypted at this point, because the header's length has to be known
    // before the rest can be read.
    if (!aesCbcDecrypt(headerKeys->key.data(), 32, iv.data(), first, 16))
        return false;
    const std::uint64_t total = rar5HeaderTotal(first, 16);
    if (total == 0)
        return false;
    // A header of 35 bytes occupies 48 on disk, so with its IV the block ends 64 bytes after at.
    const std::uint64_t padded = roundUp16(total);
    std::vector<std::uint8_t> encrypted(static_cast<std::size_t>(padded));
    // Reads and decrypts again from the first block with the same IV, so the CBC chain starts
    // where it should.
    if (!source.readAt(at + 16, encrypted.data(), encrypted.size())
        || !aesCbcDecrypt(headerKeys->key.data(), 32, iv.data(), encrypted.data(), encrypted.size()))
        return false;
    // Drops the padding, which the header's CRC does not cover.
    block.bytes.assign(encrypted.begin(), encrypted.begin() + static_cast<std::ptrdiff_t>(total));
    block.end = at + 16 + padded;
    return parseRar5Block(block);
}

/// The file header's extra records: encryption and hash.
void readRar5FileExtras(RarByteReader& reader, RarMember& member)
{
    // A malformed record ends the loop quietly. What earlier records supplied is kept, and the
    // member itself is not rejected.
    while (reader.remaining() > 0 && !reader.failed()) {
        const std::uint64_t recordSize = reader.vint();
        if (reader.failed() || recordSize == 0 || recordSize > reader.remaining())
            return;
        // Parsing happens on a copy limited to this record, so a bad field inside it can neither
        // run into the next record nor move the outer reader.
        RarByteReader sub = reader;
        sub.limit(static_cast<std::size_t>(recordSize));
        const std::uint64_t type = sub.vint();
        if (type == 0x01) {
            const std::uint64_t version = sub.vint();
            const std::uint64_t flags = sub.vint();
            member.kdfCount = sub.u8();
            sub.bytes(member.salt.data(), member.salt.size());
            sub.bytes(member.iv.data(), member.iv.size());
            // The check value is present only with this flag; without it a wrong password cannot
            // be recognised from the header.
            if (flags & 0x01) {
                member.hasPasswordCheck = sub.bytes(member.passwordCheck.data(), member.passwordCheck.size());
            }
            member.useMac = (flags & 0x02) != 0;
            member.encrypted = true;
            if (sub.failed() || version != 0)
                member.kdfCount = -1;   // an encryption we cannot read: bad data when read
        } else if (type == 0x02) {
            // Hash type 0 is the only one taken. The flag is set only if the whole digest was
            // there.
            if (sub.vint() == 0)
                member.hasBlake2 = sub.bytes(member.blake2.data(), member.blake2.size());
        }
        // Advances by the declared size, whatever was parsed, so unknown records and unread
        // trailing fields are passed over.
        reader.skip(static_cast<std::size_t>(recordSize));
    }
}

bool readRar5File(const Rar5Block& block, RarMember& member)
{
    // Ends where the extra area begins, so a faulty name length cannot reach into it.
    RarByteReader reader(block.bytes.data() + block.bodyStart, block.extraStart - block.bodyStart);
    const std::uint64_t fileFlags = reader.vint();
    member.unpackedSize = reader.vint();
    member.attributes = reader.vint();
    // Time and CRC are optional and shift the fields after them, so these tests must stay in
    // stored order.
    if (fileFlags & 0x02)
        member.fileTime = reader.u32();
    if (fileFlags & 0x04) {
        member.hasCrc = true;
        member.crc = reader.u32();
    }
    member.compressionInfo = reader.vint();
    member.hostOs = reader.vint();
    const std::uint64_t nameLength = reader.vint();
    // Compared as 64-bit values before the cast to size_t, which could otherwise cut a large
    // length short.
    if (reader.failed() || nameLength > reader.remaining())
        return false;
    member.name = reader.text(static_cast<std::size_t>(nameLength));
    // Gives callers one separator to deal with.
    std::replace(member.name.begin(), member.name.end(), '\\', '/');
    member.directory = (fileFlags & 0x01) != 0;
    // The flag means that the size is unknown, hence the inverted test; unpackedSize should not be
    // relied on when this is false.
    member.sizeKnown = (fileFlags & 0x08) == 0;
    // The method sits in bits 7 to 9: 0x180 shifted right by 7 gives 3.
    member.method = static_cast<int>((member.compressionInfo >> 7) & 0x07);
    member.packedSize = block.dataSize;
    member.dataOffset = block.end;
    RarByteReader extras(block.bytes.data() + block.extraStart, static_cast<std::size_t>(block.extraSize));
    readRar5FileExtras(extras, member);
    // Judges only the fixed fields and the name, since the extras have a reader of their own.
    return !reader.failed();
}

/// The archive encryption header: derives the header key and checks the password.
PackageStatus readRar5Encryption(const Rar5Block& block, const std::string& password, Rar5Keys& keys)
{
    RarByteReader reader(block.bytes.data() + block.bodyStart, block.extraStart - block.bodyStart);
    const std::uint64_t version = reader.vint();
    const std::uint64_t flags = reader.vint();
    const int kdfCount = reader.u8();
    Rar5Salt salt {};
    reader.bytes(salt.data(), salt.size());
    std::array<std::uint8_t, 8> check {};
    // A check value that is announced but cut short fails the reader, so the next test reports bad
    // data and not a missing check.
    const bool hasCheck = (flags & 0x01) && reader.bytes(check.data(), check.size());
    // Refusing counts above 24 caps the derivation at 2^24, or 16,777,216, main rounds.
    if (reader.failed() || version != 0 || kdfCount > 24)
        return PackageStatus::BadData;
    // Answered before the costly derivation, since an empty password is not tried.
    if (password.empty())
        return PackageStatus::WrongPassword;
    keys = deriveRar5Keys(password, salt, kdfCount);
    // If the archive stores no check value, a wrong password passes here and shows as a failed CRC
    // on the next header.
    if (hasCheck && keys.passwordCheck != check)
        return PackageStatus::WrongPassword;
    return PackageStatus::Ok;
}

PackageStatus walkRar5(const CRarSource& source, std::uint64_t start, const std::string& password, RarIndex& index)
{
    index.format = RarFormat::Rar5;
    Rar5Keys headerKeys;
    bool encrypted = false;
    std::uint64_t at = start;
    // start lies just past the signature. Reaching the member limit ends the walk without marking
    // the index damaged.
    while (at < source.size() && index.members.size() < kMaxRarMembers) {
        Rar5Block block;
        // The keys are passed only after an encryption header has filled them in.
        if (!readRar5Block(source, at, encrypted ? &headerKeys : nullptr, block)) {
            index.damaged = true;   // lookups that find nothing before this point are bad data
            break;
        }
        // Subtracting from the file size avoids an overflowing sum, and the min keeps the
        // subtraction from wrapping. As the test comes before the member is stored, a file whose
        // data is cut off is not listed.
        if (block.dataSize > source.size() - std::min(block.end, source.size())) {
            index.damaged = true;
            break;
        }
        if (block.type == kRar5Encryption) {
            const PackageStatus status = readRar5Encryption(block, password, headerKeys);
            if (status != PackageStatus::Ok)
                return status;
            // From the next block on, every header is read as an IV followed by ciphertext.
            encrypted = true;
            index.headerEncrypted = true;
        } else if (block.type == kRar5Main) {
            RarByteReader reader(block.bytes.data() + block.bodyStart, block.extraStart - block.bodyStart);
            index.solid = (reader.vint() & 0x04) != 0;
        } else if (block.type == kRar5File) {
            RarMember member;
            if (!readRar5File(block, member)) {
                index.damaged = true;
                break;
            }
            index.members.push_back(std::move(member));
        } else if (block.type == kRar5End) {
            break;
        }
        at = block.end + block.dataSize;   // service headers (comments, quick open) are skipped
    }
    // Ok covers a damaged walk too, so the caller must also look at index.damaged.
    return PackageStatus::Ok;
}

// ---- RAR 2.9 (4.x) ----

struct Rar4Block {
    std::vector<std::uint8_t> bytes;   // HEAD_SIZE bytes, decrypted
    std::uint8_t type = 0;
    std::uint16_t flags = 0;
    // Stays 0 for a block without the long-block flag, in which case the next header follows at
    // once.
    std::uint64_t dataSize = 0;
    std::uint64_t end = 0;             // file offset just after the header
};

bool rar4CrcMatches(const Rar4Block& block)
{
    if (block.type != kRar4Main && block.type != kRar4File && block.type != kRar4Service)
        return true;   // older block kinds checksum only part of themselves
    // Only the low 16 bits of the CRC32 are stored, and they cover the header from its type byte
    // on.
    const std::uint16_t stored = static_cast<std::uint16_t>(block.bytes[0] | (block.bytes[1] << 8));
    return (crc32Of(block.bytes.data() + 2, block.bytes.size() - 2) & 0xFFFF) == stored;
}

// A non-null password means that this header is encrypted: 8 bytes of salt, then the header padded
// to whole AES blocks.
bool readRar4Block(const CRarSource& source, std::uint64_t at, const std::string* password, Rar4Block& block)
{
    std::uint8_t head[16] = {};
    std::uint64_t headerAt = at;
    Rar3Keys keys;
    if (password != nullptr) {
        std::uint8_t salt[8];
        if (!source.readAt(at, salt, 8) || !source.readAt(at + 8, head, 16))
            return false;
        // Each header brings its own salt, so the keys are looked up per block; the cache makes a
        // repeated salt cheap.
        keys = deriveRar3Keys(*password, salt);
        std::uint8_t first[16];
        std::memcpy(first, head, 16);
        if (!aesCbcDecrypt(keys.key.data(), 16, keys.iv.data(), first, 16))
            return false;
        std::memcpy(head, first, 16);
        // Moves past the salt, so that the full read below starts at the ciphertext.
        headerAt = at + 8;
    } else if (!source.readAt(at, head, 7)) {
        return false;
    }
    const std::uint16_t headSize = static_cast<std::uint16_t>(head[5] | (head[6] << 8));
    // Seven bytes are the common header. Requiring them keeps the fixed indexes below in range and
    // makes the walk advance on every block.
    if (headSize < 7)
        return false;
    // An encrypted header of 50 bytes takes 64 on disk and ends at + 8 + 64.
    const std::uint64_t stored = password != nullptr ? roundUp16(headSize) : headSize;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stored));
    if (!source.readAt(headerAt, bytes.data(), bytes.size()))
        return false;
    if (password != nullptr && !aesCbcDecrypt(keys.key.data(), 16, keys.iv.data(), bytes.data(), bytes.size()))
        return false;
    // Cuts the padding off before the CRC test, which runs to the end of the buffer.
    bytes.resize(headSize);
    block.bytes = std::move(bytes);
    block.type = block.bytes[2];
    block.flags = static_cast<std::uint16_t>(block.bytes[3] | (block.bytes[4] << 8));
    block.end = headerAt + stored;
    if (!rar4CrcMatches(block))
        return false;
    if ((block.flags & kRar4LongBlock) && headSize >= 11) {
        RarByteReader reader(block.bytes.data() + 7, block.bytes.size() - 7);
        block.dataSize = reader.u32();
        // For large files the upper half of the packed size sits at offset 32, after the 7 common
        // bytes and 25 bytes of fixed fields. The walk needs the full value to find the next
        // header.
        if (block.type == kRar4File && (block.flags & 0x0100) && headSize >= 36) {
            RarByteReader high(block.bytes.data() + 32, block.bytes.size() - 32);
            block.dataSize |= static_cast<std::uint64_t>(high.u32()) << 32;
        }
    }
    return true;
}

bool readRar4File(const Rar4Block& block, RarMember& member)
{
    // Starts after the common header. The first field is the same packed size that readRar4Block
    // took as the low half of dataSize.
    RarByteReader reader(block.bytes.data() + 7, block.bytes.size() - 7);
    const std::uint32_t packLow = reader.u32();
    const std::uint32_t unpackLow = reader.u32();
    member.hostOs4 = reader.u8();
    member.crc = reader.u32();
    member.hasCrc = true;
    member.fileTime = reader.u32();
    member.unpackVersion = reader.u8();
    member.method4 = reader.u8();
    const std::uint16_t nameSize = reader.u16();
    member.attributes4 = reader.u32();
    std::uint64_t packHigh = 0;
    std::uint64_t unpackHigh = 0;
    // Both upper halves are present together or not at all, and they come before the name.
    if (block.flags & 0x0100) {
        packHigh = reader.u32();
        unpackHigh = reader.u32();
    }
    member.rawName = reader.text(nameSize);
    // The salt follows the name, so it can be read only once nameSize bytes have been consumed.
    if (block.flags & 0x0400)
        reader.bytes(member.salt4.data(), member.salt4.size());
    if (reader.failed())
        return false;
    member.headFlags = block.flags;
    // A low half of 5 and a high half of 1 make 4,294,967,301 bytes.
    member.packedSize = packLow | (packHigh << 32);
    member.unpackedSize = unpackLow | (unpackHigh << 32);
    // Decoded before the separators are changed, because the raw field may hold packed bytes that
    // must not be altered.
    member.name = decodeRar4Name(member.rawName, (block.flags & 0x0200) != 0);
    std::replace(member.name.begin(), member.name.end(), '\\', '/');
    // All three bits must be set; any other combination in this field denotes a file.
    member.directory = (block.flags & 0x00E0) == 0x00E0;
    member.encrypted = (block.flags & 0x0004) != 0;
    // Methods are stored from 0x30 up, so 0x33 becomes 3; a lower value is treated as 0.
    member.method = member.method4 >= 0x30 ? member.method4 - 0x30 : 0;
    member.dataOffset = block.end;
    return true;
}

PackageStatus walkRar4(const CRarSource& source, std::uint64_t start, const std::string& password, RarIndex& index)
{
    index.format = RarFormat::Rar4;
    bool encrypted = false;
    std::uint64_t at = start;
    while (at < source.size() && index.members.size() < kMaxRarMembers) {
        Rar4Block block;
        if (!readRar4Block(source, at, encrypted ? &password : nullptr, block)) {
            // This format stores no password check for its headers, so failing before any member
            // is found counts as bad data. A failure after that only marks the index damaged.
            if (encrypted && index.members.empty())
                return PackageStatus::BadData;   // a wrong password shows as a bad first header
            index.damaged = true;
            break;
        }
        // The same bound as in walkRar5: data running past the end of the file stops the walk
        // before the member is stored.
        if (block.dataSize > source.size() - std::min(block.end, source.size())) {
            index.damaged = true;
            break;
        }
        if (block.type == kRar4Main) {
            index.solid = (block.flags & kRar4MainSolid) != 0;
            if (block.flags & kRar4MainEncryptedHeaders) {
                // Stops here with a clear answer, since the headers that follow cannot be read
                // without a password.
                if (password.empty())
                    return PackageStatus::WrongPassword;
                encrypted = true;
                index.headerEncrypted = true;
            }
        } else if (block.type == kRar4File) {
            RarMember member;
            if (!readRar4File(block, member)) {
                index.damaged = true;
                break;
            }
            index.members.push_back(std::move(member));
        } else if (block.type == kRar4End) {
            break;
        }
        // Moves forward each time, as a header takes at least 7 bytes.
        at = block.end + block.dataSize;
    }
    return PackageStatus::Ok;
}

// Uses the shortest form for each range: 0xE9 becomes C3 A9.
std::string utf8FromCodePoint(std::uint32_t code)
{
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

std::string utf8FromUtf16(const std::vector<std::uint16_t>& wide)
{
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t code = wide[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
        out += utf8FromCodePoint(code);
    }
    return out;
}

std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    // The unsigned type matters: a signed char of 0x80 or more would turn into a huge code point.
    for (unsigned char c : text)
        out += utf8FromCodePoint(c);
    return out;
}

/// The packed Unicode form: a high byte, then 2-bit opcodes (eight to a flag byte) that take a
/// low byte, a low byte with the high byte, a whole 16-bit unit, or a run copied (and shifted)
/// from the ASCII name.
std::vector<std::uint16_t> unpackRar4Unicode(const std::string& ascii, const std::uint8_t* packed, std::size_t size)
{
    // An upper bound on the output, so that damaged input cannot make it grow without limit.
    const std::size_t maxLength = ascii.size() + size + 1;
    std::vector<std::uint16_t> wide;
    std::size_t at = 0;
    if (size == 0)
        return wide;
    // One high byte serves the entire name, which keeps text from a single 256-character block
    // short.
    const std::uint16_t high = static_cast<std::uint16_t>(packed[at++] << 8);
    std::uint8_t flags = 0;
    int flagBits = 0;
    while (at < size && wide.size() < maxLength) {
        // A flag byte holds four 2-bit opcodes, used from the top pair down. One with nothing
        // after it ends the name.
        if (flagBits == 0) {
            flags = packed[at++];
            flagBits = 8;
            if (at >= size)
                break;
        }
        switch (flags >> 6) {
        case 0:
            wide.push_back(packed[at++]);
            break;
        case 1:
            // With a high byte of 0x04, a packed 0x3F becomes 0x043F.
            wide.push_back(static_cast<std::uint16_t>(packed[at++] | high));
            break;
        case 2:
            // A unit cut in half ends the decoding; the characters so far are returned.
            if (at + 1 >= size)
                return wide;
            wide.push_back(static_cast<std::uint16_t>(packed[at] | (packed[at + 1] << 8)));
            at += 2;
            break;
        default: {
            // A run copies from the ASCII name at the position the output has reached, so both
            // advance together. A length byte of 3 copies 5 characters, or fewer where the ASCII
            // name ends.
            std::uint8_t length = packed[at++];
            if (length & 0x80) {
                if (at >= size)
                    return wide;
                const std::uint8_t correction = packed[at++];
                // The top bit of the length adds a correction byte: it is added to each ASCII byte
                // modulo 256, and the shared high byte is then put on top.
                for (int n = (length & 0x7F) + 2; n > 0 && wide.size() < ascii.size(); --n)
                    wide.push_back(static_cast<std::uint16_t>(((static_cast<std::uint8_t>(ascii[wide.size()]) + correction) & 0xFF) | high));
            } else {
                for (int n = length + 2; n > 0 && wide.size() < ascii.size(); --n)
                    wide.push_back(static_cast<std::uint8_t>(ascii[wide.size()]));
            }
            break;
        }
        }
        flags = static_cast<std::uint8_t>(flags << 2);
        flagBits -= 2;
    }
    return wide;
}

bool isValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; 9 marks a byte that cannot start
        // a sequence.
        const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        if (extra == 9 || i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

std::string decodeRar4Name(const std::string& field, bool unicodeFlag)
{
    // The field takes three forms. Without the flag each byte is one Latin-1 character; with it, a
    // field without a zero byte is UTF-8, and one with a zero byte is an ASCII name followed by
    // its packed Unicode form.
    if (!unicodeFlag)
        return latin1ToUtf8(field);
    const std::size_t zero = field.find('\0');
    // Bytes that do not form valid UTF-8 fall back to Latin-1, which accepts any byte, so a name
    // still results.
    if (zero == std::string::npos)
        return isValidUtf8(field) ? field : latin1ToUtf8(field);
    const std::string ascii = field.substr(0, zero);
    const auto* packed = reinterpret_cast<const std::uint8_t*>(field.data()) + zero + 1;
    const std::vector<std::uint16_t> wide = unpackRar4Unicode(ascii, packed, field.size() - zero - 1);
    // Nothing comes back when no packed bytes follow the zero, and the ASCII part then serves as
    // the name.
    return wide.empty() ? latin1ToUtf8(ascii) : utf8FromUtf16(wide);
}

bool rarNameMatches(const std::string& stored, const std::string& wanted)
{
    if (wanted.size() < stored.size())
        return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char a = stored[i];
        char b = wanted[i];
        if (a == '\\') a = '/';
        if (b == '\\') b = '/';
        // Only ASCII letters are folded; the bytes of other UTF-8 characters are compared exactly.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

PackageStatus readRarIndex(const CRarSource& source, const std::string& password, RarIndex& index)
{
    if (!source.isOpen())
        return PackageStatus::OpenFailed;
    const std::size_t scan = static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kMaxStubBytes + 8));
    std::vector<std::uint8_t> head(scan);
    // Seven bytes are the shorter of the two signatures, so a smaller file cannot be an archive.
    if (scan < 7 || !source.readAt(0, head.data(), head.size()))
        return PackageStatus::OpenFailed;
    // A stub may hold the signature's bytes itself: take the first place whose headers read.
    for (std::size_t at = 0; at + 7 <= scan; ++at) {
        const auto* found = static_cast<const std::uint8_t*>(
            ::memmem(head.data() + at, scan - at, kRarSignaturePrefix, sizeof kRarSignaturePrefix));
        if (found == nullptr)
            break;
        // Jumps to the match. If it is rejected, the loop's increment resumes the search one byte
        // further on.
        at = static_cast<std::size_t>(found - head.data());
        if (at + 7 > scan)
            break;
        // Clears whatever a rejected earlier candidate left behind.
        index = RarIndex{};
        PackageStatus status = PackageStatus::OpenFailed;
        // After the shared prefix, 01 00 means RAR 5.0 and a single 00 the older format, so the
        // headers begin 8 or 7 bytes on. Any other byte leaves OpenFailed in place and the search
        // continues.
        if (head[at + 6] == 0x01 && at + 8 <= scan && head[at + 7] == 0x00)
            status = walkRar5(source, at + 8, password, index);
        else if (head[at + 6] == 0x00)
            status = walkRar4(source, at + 7, password, index);
        // At offset 0 the file is taken as an archive even if its first header is damaged. Further
        // in, a match that yields damage and no members is treated as a chance occurrence in the
        // stub.
        if (status == PackageStatus::Ok && (at == 0 || !index.members.empty() || !index.damaged))
            return status;
        if (isBadDataResult(status))
            return status;
    }
    // Hands back an empty index, not the remains of the last candidate.
    index = RarIndex{};
    return PackageStatus::OpenFailed;
}
