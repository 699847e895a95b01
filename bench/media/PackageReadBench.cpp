// Reading every member of a 300-member, 30 MB encrypted package: cached index and keys against
// reopening, rescanning and deriving the key for every member.
#include "media/CRarWriter.h"
#include "media/RarPackage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMembers = 300;
constexpr std::size_t kMemberBytes = 100 * 1024;
const std::string kPassword = "@bench password";

/// The package, built once per run in a temporary folder and removed at exit.
struct BenchPackage {
    BenchPackage()
    {
        folder = (std::filesystem::temp_directory_path() / ("torbelle-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        path = folder + "/data2.vmz";
        CRarWriter writer;
        if (!writer.open(path, kPassword, RarWriteOptions{}))
            std::abort();
        MediaBytes bytes(kMemberBytes);
        for (int i = 0; i < kMembers; ++i) {
            for (std::size_t k = 0; k < bytes.size(); ++k)
                bytes[k] = static_cast<std::uint8_t>((k * 7 + static_cast<std::size_t>(i) * 13) >> 3);
            names.push_back("textures/Item_" + std::to_string(i) + ".tga");
            if (!writer.addFile(names.back(), bytes, 0))
                std::abort();
        }
        if (!writer.finish())
            std::abort();
    }
    ~BenchPackage() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string path;
    std::vector<std::string> names;
};

BenchPackage& package()
{
    static BenchPackage instance;
    return instance;
}

/// Each pass starts cold: the first read builds the index and derives the key once.
void BM_ReadAllMembersIndexed(benchmark::State& state)
{
    BenchPackage& p = package();
    MediaBytes bytes;
    for (auto _ : state) {
        clearPackageCaches();
        for (const std::string& name : p.names)
            if (readPackageMember(p.path, name, kPassword, bytes) != PackageStatus::Ok)
                state.SkipWithError("member did not read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kMembers * static_cast<std::int64_t>(kMemberBytes));
}
BENCHMARK(BM_ReadAllMembersIndexed)->Unit(benchmark::kMillisecond);

void BM_ReadAllMembersRescanning(benchmark::State& state)
{
    BenchPackage& p = package();
    MediaBytes bytes;
    for (auto _ : state) {
        for (const std::string& name : p.names)
            if (readPackageMemberUncached(p.path, name, kPassword, bytes) != PackageStatus::Ok)
                state.SkipWithError("member did not read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kMembers * static_cast<std::int64_t>(kMemberBytes));
}
BENCHMARK(BM_ReadAllMembersRescanning)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
