// Waiting, bounded, for a child process a test started: its exit code, or 128 + the signal
// that ended it.
#pragma once

#include <chrono>
#include <optional>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

namespace testsupport {

/// Polls the child until it ends or timeoutMs pass; status keeps the result once known, so
/// that later calls answer at once.
inline std::optional<int> waitForExit(pid_t pid, std::optional<int>& status, int timeoutMs, int pollMs = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!status && std::chrono::steady_clock::now() < deadline) {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return status;
}

} // namespace testsupport
