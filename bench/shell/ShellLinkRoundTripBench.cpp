// Round trip of a request sent with wait to the cabinet simulator (or, when it is not built beside
// this program, to an in-process shell), and the link thread's cost while idle.
#include "shell/ShellFraming.h"
#include "shell/ShellLink.h"
#include "shell/ShellRequest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

/// A listening socket and the port it listens on.
struct Listener {
    int socket = -1;
    int port = 0;
};

/// Listens on a loopback port the system picks; the caller closes the socket.
Listener listenOnLoopback()
{
    Listener listener;
    listener.socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener.socket, 1);
    // sin_port was left at 0 for bind; getsockname overwrites the struct with the port really
    // bound, in network byte order.
    socklen_t length = sizeof address;
    ::getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port = ntohs(address.sin_port);
    return listener;
}

// Answers every request with "id/command?credit=0" on an ephemeral port.
class InProcessShell {
public:
    InProcessShell()
    {
        const Listener listener = listenOnLoopback();
        m_listener = listener.socket;
        m_port = listener.port;
        // Started last, because serve() reads m_listener as soon as it runs.
        m_thread = std::thread([this] { serve(); });
    }
    // The flag must be set before the join, or the thread would go on polling; the listener is
    // closed only after the thread that polls it has ended.
    ~InProcessShell()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    // Serves a single connection: it polls the listener until a client arrives and from then on
    // only that client's socket. End of stream or a receive error ends the loop for good.
    void serve()
    {
        int game = -1;
        CShellRequestSplitter splitter;
        while (!m_stop) {
            pollfd fd{game >= 0 ? game : m_listener, POLLIN, 0};
            // The 5 ms timeout bounds how long a raised m_stop goes unnoticed while no data
            // arrives, and so how long the destructor waits.
            if (::poll(&fd, 1, 5) <= 0)
                continue;
            if (game < 0) {
                game = ::accept(m_listener, nullptr, nullptr);
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(game, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            splitter.feed(chunk, static_cast<std::size_t>(n));
            std::string body;
            // TCP keeps no message boundaries, so one chunk may complete no request or several;
            // the splitter is drained before the next receive.
            while (splitter.next(body)) {
                const auto request = parseShellRequest(body);
                if (!request)
                    continue;
                // The request's own id goes back in the reply, since the benchmark compares
                // getLastReplyId() with the id that send() returned.
                const std::string reply = frameRequest(request->id, std::string(request->command) + "?credit=0");
                ::send(game, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        if (game >= 0)
            ::close(game);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The simulator built beside this program, in script mode on a free port.
class CabinetProcess {
public:
    // Blocks until the child prints a full line or closes its output; true only when that line
    // gave a port above 0.
    bool start()
    {
        // Resolving the running executable's own path makes the lookup independent of the current
        // folder.
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "torbelle-cabinet";
        if (!std::filesystem::exists(program))
            return false;
        int out[2], in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::string path = program.string();
        std::vector<char*> argv{ path.data(), const_cast<char*>("--script"), const_cast<char*>("--port"),
                                 const_cast<char*>("0"), nullptr };
        const int failed = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        // Held open until the destructor, so that the child's standard input does not reach end of
        // file during the run.
        m_in = in[1];
        if (failed)
            return false;
        std::string line;
        char c = 0;
        // The parent has closed its copy of out[1], so a child that exits without printing a
        // newline ends this loop with end of file instead of blocking it.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        const std::size_t colon = line.find(':');
        // A line such as "host:40123" gives 40123; without a colon or digits after it the port is
        // 0 and start() reports failure.
        m_port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
        return m_port > 0;
    }
    ~CabinetProcess()
    {
        // The test matters: kill() with the initial -1 would signal every process this user may
        // signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            ::close(m_in);
    }
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_port = 0;
};

// Sorts its own copy and picks by rank: with 500 samples, 0.5 takes index 250 and 0.99 takes index
// 495. The cap keeps a fraction of 1 on the last sample. samples must not be empty, as size() - 1
// would wrap.
double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t at = std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()));
    return samples[at];
}

void BM_RoundTripWithWait(benchmark::State& state)
{
    CabinetProcess cabinet;
    std::unique_ptr<InProcessShell> local;
    int port = 0;
    if (cabinet.start()) {
        port = cabinet.port();
        state.SetLabel("torbelle-cabinet");
    } else {
        local = std::make_unique<InProcessShell>();
        port = local->port();
        state.SetLabel("in-process shell");
    }
    // Declared after both peers, so the link is destroyed first, while the shell it talks to still
    // runs.
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", port);
    if (link->getTransportState() != ShellLink::kSocketTransport) {
        state.SkipWithError("no shell to talk to");
        return;
    }
    std::vector<double> samplesMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int id = link->send("sops?ops=1&state=1", true);
        const auto end = std::chrono::steady_clock::now();
        // Without this check a request that failed or went unanswered would be counted as a
        // latency sample.
        if (id < 0 || link->getLastReplyId() != id) {
            state.SkipWithError("request not answered");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        samplesMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (samplesMs.empty())
        return;
    state.counters["median_ms"] = percentile(samplesMs, 0.5);
    state.counters["p99_ms"] = percentile(samplesMs, 0.99);
}
// Manual time makes the library report what SetIterationTime() was given. With 500 iterations,
// five samples lie at or above the p99 index.
BENCHMARK(BM_RoundTripWithWait)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

// CPU time the process spends while a connected link sits idle, as a share of one core.
void BM_IdleLinkCpu(benchmark::State& state)
{
    // A listening socket that never answers: the connection completes in its backlog, and the
    // link thread is the only thread of the process that runs.
    const Listener listener = listenOnLoopback();
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", listener.port);
    // User plus system time of all threads in the process, in seconds.
    const auto cpuSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double seconds = static_cast<double>(state.range(0));
    double share = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // 0.02 s of CPU time over a 10 s sleep is a share of 0.002, reported as 0.2 percent.
        share = (cpuSeconds() - before) / seconds;
    }
    state.counters["core_percent"] = share * 100.0;
    link->shutdown();
    ::close(listener.socket);
}
// The argument is the length of the sleep in seconds; share keeps only the last iteration's value,
// so one iteration is enough.
BENCHMARK(BM_IdleLinkCpu)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
