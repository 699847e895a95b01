// A one-connection TCP peer on 127.0.0.1 for the link tests: records what arrives, sends on demand.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Accepts a single TCP connection on loopback, appends what it reads to a buffer and lets the test
// write back. A serving thread started by the constructor accepts, reads and closes, while the
// test thread sends on the same socket. The two share an atomic descriptor, where -1 means no
// connection, and a buffer guarded by a mutex. The thread polls for 5 ms at a time, so it soon
// notices the stop flag.
class LoopbackPeer {
public:
    /// Listens on 127.0.0.1 at port (0: an ephemeral one).
    explicit LoopbackPeer(int port = 0)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed bind or listen shows only through isListening(); the thread is started either
        // way.
        m_ok = ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(m_listener, 4) == 0;
        // With port 0 the kernel picks the port, so the real number is read back from the bound
        // socket.
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackPeer()
    {
        // Stop and join come before the closes, so that serve() is no longer polling a descriptor
        // when it is closed.
        m_stop = true;
        m_thread.join();
        if (m_connection.load() >= 0)
            ::close(m_connection.load());
        ::close(m_listener);
    }

    bool isListening() const { return m_ok; }
    int port() const { return m_port; }
    std::string received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    /// Waits (at most timeoutMs) until the bytes received contain text.
    bool waitFor(const std::string& text, int timeoutMs = 2000) const
    {
        for (int waited = 0; waited < timeoutMs; waited += 2) {
            // Searches everything received since the start, so text that arrived before the call
            // matches at once.
            if (received().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool waitForConnection(int timeoutMs = 2000) const
    {
        for (int waited = 0; waited < timeoutMs && m_connection.load() < 0; waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_connection.load() >= 0;
    }
    void sendRaw(const std::string& bytes)
    {
        // The client's connect can complete in the listen backlog before serve() has accepted it,
        // so there may be no descriptor yet.
        waitForConnection();
        ::send(m_connection.load(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    /// STX + body + ETX.
    void sendMessage(const std::string& body) { sendRaw("\x02" + body + "\x03"); }
    /// Ends the connection as a shell that goes away would (the serving thread closes it).
    void closeConnection()
    {
        // shutdown() wakes the serving thread, whose recv() then returns 0 and leads it to close
        // the descriptor. Closing it here could pull it from under that thread's poll.
        const int c = m_connection.load();
        if (c >= 0)
            ::shutdown(c, SHUT_RDWR);
        for (int waited = 0; waited < 2000 && m_connection.load() >= 0; waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

private:
    void serve()
    {
        while (!m_stop) {
            if (m_connection.load() < 0) {
                if (!m_accepting) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                pollfd fd{m_listener, POLLIN, 0};
                if (::poll(&fd, 1, 5) > 0)
                    m_connection = ::accept(m_listener, nullptr, nullptr);
                continue;
            }
            pollfd fd{m_connection.load(), POLLIN, 0};
            if (::poll(&fd, 1, 5) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd.fd, chunk, sizeof chunk, 0);
            // Both 0, the orderly end, and a negative result end the connection.
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(chunk, static_cast<std::size_t>(n));
            } else {
                ::close(m_connection.exchange(-1));
                m_accepting = false;   // one connection per peer, as the link never reconnects
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    bool m_accepting = true;   // serving thread
    std::atomic<int> m_connection{-1};
    mutable std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};
