// Reading one member's bytes out of an indexed RAR archive: decrypt, unpack, verify.
#pragma once

#include "media/RarIndex.h"

/// The members of a solid archive decoded in one pass over its stream, by member index (folders
/// NotFound); a member the pass could not decode carries why.
struct RarSolidStream {
    std::vector<PackageStatus> status;
    std::vector<MediaBytes> bytes;
};

/// Decodes every file of a solid archive in one pass, so that reading all n members costs one
/// decode rather than n(n+1)/2 of them.
RarSolidStream decodeRarSolidStream(const CRarSource& source, const RarIndex& index, const std::string& password);

/// What that pass holds in memory at most: the unpacked and packed sizes of every file.
std::uint64_t solidStreamBytes(const RarIndex& index);

/// Reads member which of the index: stored members directly, packed ones by libarchive over an
/// unencrypted copy of the archive made in memory; in a solid archive from stream when one is
/// given, otherwise by decoding every earlier file on the way. Ok only when the member's
/// checksum matches; WrongPassword when the password is missing or its check fails, BadData
/// for other damage, Unsupported for a file that continues the stream of a solid RAR 2.9
/// archive (libarchive decodes only the first file of such a stream).
PackageStatus readRarMember(const CRarSource& source, const RarIndex& index, std::size_t which,
                            const std::string& password, MediaBytes& bytes, const RarSolidStream* stream = nullptr);

/// The unencrypted archive that libarchive decodes: the members given, with their data already
/// decrypted, in the index's format. Exposed for tests.
std::string rebuildPlainRarArchive(const RarIndex& index, const std::vector<std::size_t>& members,
                                   const std::vector<MediaBytes>& data);
