#include "LabSession.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
int main(int argc, char** argv)
{
    SessionOptions o;
    o.plays = argc > 1 ? std::atoll(argv[1]) : 1000;
    o.stake = argc > 2 ? std::atoi(argv[2]) : 50;
    o.jumpFrames = argc > 3 ? std::atoi(argv[3]) != 0 : true;
    if (argc > 4) o.strategy = *parseStrategy(argv[4]);
    std::int64_t staked = 0, won = 0;
    auto t0 = std::chrono::steady_clock::now();
    LabSession s(o);
    SessionEnd e = s.run([&](const PlayResult& p) { staked += p.stake; won += p.win; });
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("plays %lld staked %lld won %lld rtp %.3f books staked %lld paid %lld faults %zu frames %lld game %.0fs fault '%s' %.0f plays/s\n",
        (long long)o.plays, (long long)staked, (long long)won, 100.0*won/staked, (long long)e.books.staked, (long long)e.books.paid,
        e.books.faults.size(), (long long)e.frames, e.gameSeconds, e.fault.c_str(), o.plays/secs);
    for (auto& f : e.books.faults) std::printf("  %s\n", f.c_str());
}
