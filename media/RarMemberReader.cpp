// Member extraction: AES with the member's keys, libarchive for packed data, CRC32 last.
#include "media/RarMemberReader.h"

#include "media/RarBytes.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

/// The keys of a RAR 5.0 member, with its password check applied: WrongPassword when the
/// password is missing or the check proves it wrong.
PackageStatus rar5MemberKeys(const RarMember& member, const std::string& password, Rar5Keys& keys)
{
    // The count is an exponent of two: 24 means 16,777,216 rounds. Testing the range before
    // deriving keeps a damaged header from asking for more work than that.
    if (member.kdfCount < 0 || member.kdfCount > 24)
        return PackageStatus::BadData;
    if (password.empty())
        return PackageStatus::WrongPassword;
    keys = deriveRar5Keys(password, member.salt, member.kdfCount);
    // Without a stored check value a wrong password gets past this point, and shows only when the
    // decrypted data fails to unpack or to match its checksum.
    if (member.hasPasswordCheck && keys.passwordCheck != member.passwordCheck)
        return PackageStatus::WrongPassword;
    return PackageStatus::Ok;
}

/// The length of a RAR 5.0 packed stream without the AES padding after it: the blocks are
/// walked (flags, checksum, 1 to 3 size bytes, then the block) up to the one marked last.
/// The whole size when the stream does not walk cleanly.
std::size_t rar5StreamLength(const MediaBytes& data)
{
    std::size_t at = 0;
    while (at + 3 <= data.size()) {
        const std::uint8_t flags = data[at];
        // Bits 3 and 4 hold the number of size bytes less one: flags 0xC8 give 1 + 1 = 2. The
        // value 4 is not a legal length, so it ends the walk.
        const std::size_t sizeBytes = ((flags >> 3) & 0x03) + 1;
        if (sizeBytes == 4 || at + 2 + sizeBytes > data.size())
            break;
        // The header checksum is 0x5A xored with the flags and each size byte. For flags 0xC0 and
        // the single size byte 0x10 it is 0x5A ^ 0xC0 ^ 0x10 = 0x8A, which has to equal the
        // block's second byte.
        std::uint8_t check = 0x5A ^ flags;
        std::size_t blockSize = 0;
        for (std::size_t i = 0; i < sizeBytes; ++i) {
            check ^= data[at + 2 + i];
            // Size bytes are little-endian: 0x34 then 0x12 make 0x1234, or 4660.
            blockSize |= static_cast<std::size_t>(data[at + 2 + i]) << (8 * i);
        }
        if (check != data[at + 1])
            break;
        // A block with two size bytes and 4660 bytes of content moves the offset by 2 + 2 + 4660 =
        // 4664. If it is the last one, encryption had padded it to 4672, and the 8 bytes after it
        // are cut.
        at += 2 + sizeBytes + blockSize;
        if (at > data.size())
            break;
        if (flags & 0x40)
            return at;
    }
    return data.size();
}

/// The member's data area, decrypted; padding left in place.
PackageStatus readMemberData(const CRarSource& source, const RarIndex& index, const RarMember& member,
                             const std::string& password, MediaBytes& data)
{
    // Both limits are applied before the buffer is allocated, so a damaged size field cannot
    // demand an arbitrary amount of memory.
    if (member.packedSize > kMaxMemberBytes + 64 || (member.sizeKnown && member.unpackedSize > kMaxMemberBytes))
        return PackageStatus::BadData;
    data.resize(static_cast<std::size_t>(member.packedSize));
    if (!source.readAt(member.dataOffset, data.data(), data.size()))
        return PackageStatus::BadData;
    if (!member.encrypted)
        return PackageStatus::Ok;
    // CBC decrypts whole 16-byte blocks in place: 32 bytes pass, 30 cannot be an encrypted data
    // area.
    if (data.size() % 16 != 0)
        return PackageStatus::BadData;
    if (index.format == RarFormat::Rar5) {
        Rar5Keys keys;
        if (const PackageStatus keyed = rar5MemberKeys(member, password, keys); keyed != PackageStatus::Ok)
            return keyed;
        // RAR 5.0 uses a 32-byte key and takes the IV from the member; the RAR 2.9 branch below
        // uses a 16-byte key and gets its IV from the key derivation.
        if (!aesCbcDecrypt(keys.key.data(), 32, member.iv.data(), data.data(), data.size()))
            return PackageStatus::BadData;
        // Stored members keep their padding here, because their bytes have no block structure to
        // walk; readRarMember cuts them to the unpacked size.
        if (member.method != 0)
            data.resize(rar5StreamLength(data));   // the unpacker reads padding as one more block
        return PackageStatus::Ok;
    }
    // RAR 2.9 encryption before AES (unpack version below 29) is not supported.
    if (password.empty())
        return PackageStatus::WrongPassword;
    if (member.unpackVersion < 29 || !(member.headFlags & 0x0400))
        return PackageStatus::BadData;
    // This format has no password check to apply at this point, so a wrong password yields garbage
    // that ends as BadData further on.
    const Rar3Keys keys = deriveRar3Keys(password, member.salt4.data());
    if (!aesCbcDecrypt(keys.key.data(), 16, keys.iv.data(), data.data(), data.size()))
        return PackageStatus::BadData;
    return PackageStatus::Ok;
}

// Compares the unpacked bytes with each checksum the member carries; when it has both BLAKE2 and
// CRC32, both have to match.
bool checksumMatches(const RarIndex& index, const RarMember& member, const std::string& password,
                     const MediaBytes& bytes)
{
    Rar5Keys keys;
    // With useMac set, the stored values are checksums transformed with a key from the password.
    // The plain checksum is therefore computed first and put through the same transformation
    // before the comparison.
    const bool keyed = index.format == RarFormat::Rar5 && member.encrypted && member.useMac;
    if (keyed && rar5MemberKeys(member, password, keys) != PackageStatus::Ok)
        return false;
    if (member.hasBlake2) {
        std::array<std::uint8_t, 32> digest = blake2spOf(bytes.data(), bytes.size());
        if (keyed)
            digest = keyedDigest(keys, digest);
        if (digest != member.blake2)
            return false;
    }
    if (member.hasCrc) {
        const std::uint32_t crc = crc32Of(bytes.data(), bytes.size());
        if ((keyed ? keyedCrc32(keys, crc) : crc) != member.crc)
            return false;
    }
    return true;
}

std::string makeRar4Block(std::uint8_t type, std::uint16_t flags, const std::string& fields)
{
    std::string block;
    putU8(block, type);
    putU16(block, flags);
    // The 7 counts the fixed part: 2 bytes of CRC, 1 of type, 2 of flags and 2 for this size. Six
    // bytes of fields give 13.
    putU16(block, static_cast<std::uint16_t>(7 + fields.size()));
    block += fields;
    std::string out;
    // The header CRC is the low 16 bits of a CRC32 over everything after the CRC itself, which is
    // why the block is completed before its CRC is put in front.
    putU16(out, static_cast<std::uint16_t>(crc32Of(reinterpret_cast<const std::uint8_t*>(block.data()), block.size())));
    return out + block;
}

std::string rebuildRar5(const RarIndex& index, const std::vector<std::size_t>& members, const std::vector<MediaBytes>& data)
{
    // The explicit length keeps the final zero byte of the signature, which construction from a
    // plain C string would drop.
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    std::string main;
    // The solid flag has to survive the copy, or the decoder would start each member with an empty
    // dictionary instead of continuing the previous one.
    putVint(main, index.solid ? 0x04 : 0x00);
    out += makeRar5Header(1, 0, main, {}, 0);
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Entry i of data belongs to entry i of members, while members[i] is itself a position in
        // the index; the two numberings differ as soon as a folder is left out.
        const RarMember& m = index.members[members[i]];
        std::string body;
        putVint(body, m.sizeKnown ? 0x00 : 0x08);   // no time, no CRC: checked here, keyed or not
        putVint(body, m.unpackedSize);
        putVint(body, m.attributes);
        putVint(body, m.compressionInfo);
        putVint(body, m.hostOs);
        putVint(body, m.name.size());
        body += m.name;
        // The header states the length of the decrypted, trimmed data rather than the member's
        // packedSize, because the reader finds the next header by adding this length.
        out += makeRar5Header(2, 0, body, {}, data[i].size());
        out.append(reinterpret_cast<const char*>(data[i].data()), data[i].size());
    }
    std::string end;
    putVint(end, 0);
    out += makeRar5Header(5, 0, end, {}, 0);
    return out;
}

std::string rebuildRar4(const RarIndex& index, const std::vector<std::size_t>& members, const std::vector<MediaBytes>& data)
{
    std::string out("Rar!\x1A\x07\x00", 7);
    // The main header's six field bytes are reserved and stay zero.
    out += makeRar4Block(0x73, index.solid ? 0x0008 : 0x0000, std::string(6, '\0'));
    for (std::size_t i = 0; i < members.size(); ++i) {
        // With headFlags 0x9424 the mask below leaves 0x8020: bits 0x1000, 0x0400 and 0x0004 go,
        // and 0x0020 stays. Bit 0x8000 is set in any case, as it marks a block with data behind
        // it.
        const RarMember& m = index.members[members[i]];
        // Drop encryption, salt, comment and extended time; keep sizes, names, dictionary, solid.
        const std::uint16_t flags = static_cast<std::uint16_t>((m.headFlags & ~0x140C) | 0x8000);
        const std::uint64_t packed = data[i].size();
        std::string fields;
        putU32(fields, static_cast<std::uint32_t>(packed));
        putU32(fields, static_cast<std::uint32_t>(m.unpackedSize));
        putU8(fields, m.hostOs4);
        // Unlike the RAR 5.0 copy, this one carries the CRC, since the RAR 4 file header has a
        // fixed field for it.
        putU32(fields, m.crc);
        putU32(fields, m.fileTime);
        putU8(fields, m.unpackVersion);
        putU8(fields, m.method4);
        putU16(fields, static_cast<std::uint16_t>(m.rawName.size()));
        putU32(fields, m.attributes4);
        // Flag 0x0100 says that the upper halves of both sizes follow the attributes. A size of
        // 0x100000010 is written as 0x10 above and 1 here; leaving these fields out with the flag
        // set would shift the name.
        if (flags & 0x0100) {
            putU32(fields, static_cast<std::uint32_t>(packed >> 32));
            putU32(fields, static_cast<std::uint32_t>(m.unpackedSize >> 32));
        }
        fields += m.rawName;
        out += makeRar4Block(0x74, flags, fields);
        out.append(reinterpret_cast<const char*>(data[i].data()), data[i].size());
    }
    out += makeRar4Block(0x7B, 0x4000, {});
    return out;
}

// Lets a unique_ptr own the reader, so that each early return in unpackEntries releases it.
struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

/// Reads the data of the entry libarchive is at into bytes, checked against the member's size.
PackageStatus readEntryData(archive* reader, const RarMember& member, MediaBytes& bytes)
{
    const std::size_t expected = member.sizeKnown ? static_cast<std::size_t>(member.unpackedSize) : 0;
    // A known size is allocated at once, readMemberData having already refused one above the
    // limit. An unknown size starts at 1 MiB and doubles as needed.
    bytes.resize(member.sizeKnown ? expected : 1u << 20);
    std::size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (member.sizeKnown || bytes.size() >= kMaxMemberBytes) {
                // The buffer is full and may not grow, so one spare byte tells whether the entry
                // ends here. Zero means it does; a positive result is surplus data and a negative
                // one an error. An empty member comes here straight away.
                std::uint8_t probe;
                if (archive_read_data(reader, &probe, 1) != 0)
                    return PackageStatus::BadData;   // more than the header claims
                break;
            }
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxMemberBytes));
        }
        const la_ssize_t got = archive_read_data(reader, bytes.data() + total, bytes.size() - total);
        if (got < 0)
            return PackageStatus::BadData;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    // Data that ends early is damage too: the entry has to fill its declared size exactly.
    if (member.sizeKnown && total != expected)
        return PackageStatus::BadData;
    bytes.resize(total);
    return PackageStatus::Ok;
}

/// Decodes the entries of a plain archive held in memory, one pass in archive order: entries
/// before keepFrom are skipped (a solid stream still decodes them), the rest are read into
/// stream. The first entry that fails, and every later one, gets BadData.
void unpackEntries(const std::string& plain, const std::vector<const RarMember*>& members, std::size_t keepFrom,
                   RarSolidStream& stream)
{
    // Everything starts as BadData, so each return below leaves the entries not reached marked as
    // failed. Skipped entries keep that status as well; readPacked looks only at the last one.
    stream.status.assign(members.size(), PackageStatus::BadData);
    stream.bytes.assign(members.size(), MediaBytes{});
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    if (!reader)
        return;
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    // libarchive reads from this memory without copying it, so plain has to outlive the reader.
    if (archive_read_open_memory(reader.get(), plain.data(), plain.size()) != ARCHIVE_OK)
        return;
    archive_entry* entry = nullptr;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // The copy holds one file header per member in the same order, which lets entry i be
        // paired with members[i] without comparing names.
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN)
            return;
        if (i < keepFrom) {
            if (archive_read_data_skip(reader.get()) != ARCHIVE_OK)
                return;
            continue;
        }
        stream.status[i] = readEntryData(reader.get(), *members[i], stream.bytes[i]);
        if (stream.status[i] != PackageStatus::Ok)
            return;
    }
}

/// The members a read of which decodes on the way: in a solid archive every earlier file.
std::vector<std::size_t> chainTo(const RarIndex& index, std::size_t which)
{
    std::vector<std::size_t> chain;
    if (index.solid)
        for (std::size_t i = 0; i < which; ++i)
            if (!index.members[i].directory)
                chain.push_back(i);
    // The wanted member is added without a folder test, so the chain is never empty. In a solid
    // archive whose member 2 is a folder, asking for 4 gives 0, 1, 3, 4; otherwise it gives just
    // 4.
    chain.push_back(which);
    return chain;
}

/// Decrypts the data of every member of the chain; the first failure ends it and is returned.
PackageStatus gatherChainData(const CRarSource& source, const RarIndex& index, std::vector<std::size_t>& chain,
                              const std::string& password, std::vector<MediaBytes>& data)
{
    data.assign(chain.size(), MediaBytes{});
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        PackageStatus status = readMemberData(source, index, index.members[chain[i]], password, data[i]);
        total += data[i].size();
        // The members of a long chain are held together, so their sum is limited as well as each
        // one.
        if (status == PackageStatus::Ok && total > kMaxMemberBytes * 2)
            status = PackageStatus::BadData;
        if (status != PackageStatus::Ok) {
            // Chain and data are cut to the members gathered so far and stay the same length. A
            // failure at position 3 of 5 leaves three usable entries, which decodeRarSolidStream
            // still decodes.
            chain.resize(i);
            data.resize(i);
            return status;
        }
    }
    return PackageStatus::Ok;
}

std::vector<const RarMember*> membersOf(const RarIndex& index, const std::vector<std::size_t>& chain)
{
    // The pointers refer into index.members, so the index has to stay alive and unchanged while
    // they are used.
    std::vector<const RarMember*> members;
    for (const std::size_t i : chain)
        members.push_back(&index.members[i]);
    return members;
}

PackageStatus readPacked(const CRarSource& source, const RarIndex& index, std::size_t which,
                         const std::string& password, MediaBytes& bytes)
{
    std::vector<std::size_t> chain = chainTo(index, which);
    std::vector<MediaBytes> data;
    if (const PackageStatus status = gatherChainData(source, index, chain, password, data); status != PackageStatus::Ok)
        return status;
    const std::string plain = rebuildPlainRarArchive(index, chain, data);
    // The rebuilt archive has its own copy of the packed bytes; releasing these first lowers the
    // memory held during decoding.
    data.clear();
    RarSolidStream decoded;
    unpackEntries(plain, membersOf(index, chain), chain.size() - 1, decoded);
    bytes = std::move(decoded.bytes.back());
    return decoded.status.back();
}

/// A member of a solid RAR 2.9 archive that continues the stream of the files before it.
bool continuesSolidRar4Stream(const RarIndex& index, const RarMember& member)
{
    // The first packed file of a solid archive lacks this bit and can still be decoded through
    // readPacked.
    constexpr std::uint16_t kRar4FileSolid = 0x0010;
    return index.format == RarFormat::Rar4 && member.method != 0 && (member.headFlags & kRar4FileSolid) != 0;
}

} // namespace

std::string rebuildPlainRarArchive(const RarIndex& index, const std::vector<std::size_t>& members,
                                   const std::vector<MediaBytes>& data)
{
    return index.format == RarFormat::Rar5 ? rebuildRar5(index, members, data) : rebuildRar4(index, members, data);
}

RarSolidStream decodeRarSolidStream(const CRarSource& source, const RarIndex& index, const std::string& password)
{
    RarSolidStream stream;
    stream.status.assign(index.members.size(), PackageStatus::NotFound);
    stream.bytes.assign(index.members.size(), MediaBytes{});
    if (index.members.empty())
        return stream;
    // Asked for the last member, chainTo lists every file of a solid index. A folder in last place
    // is taken out again, so folders keep NotFound.
    std::vector<std::size_t> all = chainTo(index, index.members.size() - 1);
    if (index.members.back().directory)
        all.pop_back();
    // The copy may be shortened by a failure, while all keeps the full list needed to report on
    // the members after it.
    std::vector<std::size_t> chain = all;
    std::vector<MediaBytes> data;
    const PackageStatus gathered = gatherChainData(source, index, chain, password, data);
    RarSolidStream decoded;
    if (!chain.empty())
        unpackEntries(rebuildPlainRarArchive(index, chain, data), membersOf(index, chain), 0, decoded);
    data.clear();
    // A member whose data could not be had ends the stream: it and every later one fail alike.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::size_t member = all[i];
        // If files 0, 1, 3 and 4 are wanted and 3 cannot be decrypted, 0 and 1 take their decoded
        // status, and 3 and 4 both get the gathering error.
        stream.status[member] = i < chain.size() ? decoded.status[i] : gathered;
        if (i < chain.size())
            stream.bytes[member] = std::move(decoded.bytes[i]);
    }
    return stream;
}

std::uint64_t solidStreamBytes(const RarIndex& index)
{
    std::uint64_t total = 0;
    // Folders count nothing. Two files of 100 and 50 bytes, packed to 40 and 20, give 210.
    for (const RarMember& member : index.members)
        total += member.directory ? 0 : member.unpackedSize + member.packedSize;
    return total;
}

PackageStatus readRarMember(const CRarSource& source, const RarIndex& index, std::size_t which,
                            const std::string& password, MediaBytes& bytes, const RarSolidStream* stream)
{
    bytes.clear();
    if (which >= index.members.size())
        return PackageStatus::NotFound;
    const RarMember& member = index.members[which];
    if (member.directory)
        return PackageStatus::NotFound;
    if (member.sizeKnown && member.unpackedSize > kMaxMemberBytes)
        return PackageStatus::BadData;
    PackageStatus status = PackageStatus::Ok;
    if (member.method == 0) {
        status = readMemberData(source, index, member, password, bytes);
        if (status == PackageStatus::Ok) {
            // Stored data may run past the member because of AES padding: 30 bytes encrypted
            // occupy 32 and are cut back to 30. Fewer bytes than declared means damage.
            if (member.sizeKnown && bytes.size() < member.unpackedSize)
                status = PackageStatus::BadData;
            else if (member.sizeKnown)
                bytes.resize(static_cast<std::size_t>(member.unpackedSize));
            else if (member.encrypted)
                status = PackageStatus::BadData;   // padding cannot be told from data
        }
    } else if (continuesSolidRar4Stream(index, member)) {
        status = PackageStatus::Unsupported;
    } else if (stream != nullptr && which < stream->status.size()) {
        status = stream->status[which];
        // Copied rather than moved, because the stream is shared and later reads need the same
        // bytes.
        if (status == PackageStatus::Ok)
            bytes = stream->bytes[which];
    } else {
        status = readPacked(source, index, which, password, bytes);
    }
    // Stored, streamed and freshly unpacked members all meet here, so none is returned as Ok
    // without this comparison. On failure the bytes are dropped, and no caller sees a partial
    // result.
    if (status == PackageStatus::Ok && !checksumMatches(index, member, password, bytes))
        status = PackageStatus::BadData;
    if (status != PackageStatus::Ok)
        bytes.clear();
    return status;
}
