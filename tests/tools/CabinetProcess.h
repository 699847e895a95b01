// The built cabinet simulator in script mode on a free port, for tests that drive a game link
// against it, and a bounded wait for what the link thread hands over.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cabinettest {

inline long numberIn(const std::string& text, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("\"?" + name + "\"?[=:] ?(-?[0-9]+)")))
        return -999999;
    return std::stol(match[1]);
}

/// In a forked child: runs the program all[0] with the rest of all as its arguments; a program
/// that does not start ends the child with code 127.
[[noreturn]] inline void execProgram(std::vector<std::string> all)
{
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The built simulator, in script mode on a free port, spoken to through its standard streams.
class CabinetProcess {
public:
    explicit CabinetProcess(std::vector<std::string> arguments)
    {
        int toChild[2], fromChild[2];
        EXPECT_EQ(::pipe(toChild), 0);
        EXPECT_EQ(::pipe(fromChild), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            std::vector<std::string> all{ std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle-cabinet", "--script",
                                          "--port", "0" };
            all.insert(all.end(), arguments.begin(), arguments.end());
            execProgram(std::move(all));
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
        m_port = static_cast<int>(numberIn(readLine(), "listening"));
    }
    ~CabinetProcess()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }

    int port() const { return m_port; }
    std::string ask(const std::string& command)
    {
        const std::string line = command + "\n";
        EXPECT_EQ(::write(m_in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        return readLine();
    }
    std::string readLine(int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_buffered.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{m_out, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char chunk[1024];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                break;
            m_buffered.append(chunk, static_cast<std::size_t>(n));
        }
        const std::size_t end = m_buffered.find('\n');
        if (end == std::string::npos)
            return "";
        const std::string line = m_buffered.substr(0, end);
        m_buffered.erase(0, end + 1);
        return line;
    }
    /// Ends the simulator at once, as a cabinet that goes away would.
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_port = 0;
    std::string m_buffered;
};

template <typename Predicate>
bool eventually(Predicate predicate, int timeoutMs = 3000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

} // namespace cabinettest
