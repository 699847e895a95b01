// Reading one member's bytes out of an indexed RAR archive: decrypt, unpack, verify.
#pragma once

#include "media/RarIndex.h"

/// Reads member which of the index: stored members directly, packed ones (solid archives
/// included) by libarchive over an unencrypted copy of the archive made in memory. Ok only
/// when the member's checksum matches; a wrong password or damaged data is BadData.
PackageStatus readRarMember(const CRarSource& source, const RarIndex& index, std::size_t which,
                            const std::string& password, MediaBytes& bytes);

/// The unencrypted archive that libarchive decodes: the members given, with their data already
/// decrypted, in the index's format. Exposed for tests.
std::string rebuildPlainRarArchive(const RarIndex& index, const std::vector<std::size_t>& members,
                                   const std::vector<MediaBytes>& data);
