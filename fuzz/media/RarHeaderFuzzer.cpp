// Fuzzes the RAR header walk and member reading (both formats) over arbitrary bytes.
#include "media/RarIndex.h"
#include "media/RarMemberReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No password: encrypted inputs stop before any key derivation, which would only burn time.
    const CRarSource source(data, size);
    RarIndex index;
    if (readRarIndex(source, "", index) != PackageStatus::Ok)
        return 0;
    for (std::size_t i = 0; i < index.members.size() && i < 16; ++i) {
        MediaBytes bytes;
        readRarMember(source, index, i, "", bytes);
        rarNameMatches(index.members[i].name, "sub/dir1/file1.txt");
    }
    return 0;
}
