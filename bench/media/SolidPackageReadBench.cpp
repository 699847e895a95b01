// Reading every member of a solid RAR 5.0 archive: one decode of its stream for all of them,
// against decoding every earlier member again for each one (n(n+1)/2 member decodes).
#include "media/RarPackage.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

const std::string kSolid = TORBELLE_FIXTURES_DIR "/rar/rar5-solid.rar";
const std::vector<std::string> kMembers = { "test.bin", "test1.bin", "test2.bin", "test3.bin",
                                            "test4.bin", "test5.bin", "test6.bin" };

/// Each pass starts cold: the first read indexes the archive and decodes the stream once.
void BM_ReadAllSolidMembersFromOneStream(benchmark::State& state)
{
    MediaBytes bytes;
    for (auto _ : state) {
        clearPackageCaches();
        for (const std::string& name : kMembers)
            if (readPackageMember(kSolid, name, "", bytes) != PackageStatus::Ok)
                state.SkipWithError("member did not read");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadAllSolidMembersFromOneStream)->Unit(benchmark::kMicrosecond);

void BM_ReadAllSolidMembersDecodingEach(benchmark::State& state)
{
    MediaBytes bytes;
    for (auto _ : state) {
        for (const std::string& name : kMembers)
            if (readPackageMemberUncached(kSolid, name, "", bytes) != PackageStatus::Ok)
                state.SkipWithError("member did not read");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadAllSolidMembersDecodingEach)->Unit(benchmark::kMicrosecond);

} // namespace
