// tests/WebDriver/ListeningSocketsTest.cpp: who holds a listening loopback port.
#include "VantrelCore/WebDriver/ListeningSockets.h"

#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel {
namespace {

/// A socket of this process bound to an address and a free port; listening when asked.
class Socket {
public:
    Socket(in_addr_t address, bool listening) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(address);
        socklen_t length = sizeof bound;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
            (listening && ::listen(m_fd, 4) != 0) ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
            throw std::runtime_error("socket set-up failed");
        m_port = ntohs(bound.sin_port);
    }
    ~Socket() { ::close(m_fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(ListeningSocketsTest, TellsWhetherTheGroupHoldsThePort) {
    const Socket loopback(INADDR_LOOPBACK, true);
    EXPECT_EQ(isPortHeldByGroup(loopback.port(), ::getpgrp()), true);
    // Another group: the port is held elsewhere.
    EXPECT_EQ(isPortHeldByGroup(loopback.port(), ::getpgrp() + 100000), false);

    const Socket everywhere(INADDR_ANY, true);
    EXPECT_EQ(isPortHeldByGroup(everywhere.port(), ::getpgrp()), true);

    // Bound but not listening, and nothing at all: nobody takes connections.
    const Socket bound(INADDR_LOOPBACK, false);
    EXPECT_EQ(isPortHeldByGroup(bound.port(), ::getpgrp()), false);
    EXPECT_EQ(isPortHeldByGroup(WebDriverSession::freePort(), ::getpgrp()), false);
}

} // namespace
} // namespace vantrel
