// tests/TestSupport/Loopback.h: listening sockets and free ports on 127.0.0.1 for servers that tests and
// benchmarks run (header only, so benchmarks use it without the test-support library).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vantrel::testsupport {

/// A socket bound to 127.0.0.1 at a port the system chose. The caller owns (closes) `socket`.
struct LoopbackListener {
    int socket = -1;
    int port = 0;
};

/// Binds a fresh socket to 127.0.0.1 at a port the system picks. Throws std::runtime_error naming the
/// system's reason when it cannot.
[[nodiscard]] inline LoopbackListener bindOnLoopback() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket failed: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int reason = errno;
        ::close(fd);
        throw std::runtime_error(std::string("no free port on 127.0.0.1: ") + std::strerror(reason));
    }
    return {fd, ntohs(address.sin_port)};
}

/// A socket listening on 127.0.0.1 with the given backlog. Throws std::runtime_error naming the
/// system's reason when it cannot be made, bound or put to listen.
[[nodiscard]] inline LoopbackListener listenOnLoopback(int backlog) {
    const LoopbackListener listener = bindOnLoopback();
    if (::listen(listener.socket, backlog) != 0) {
        const int reason = errno;
        ::close(listener.socket);
        throw std::runtime_error(std::string("cannot listen on 127.0.0.1: ") + std::strerror(reason));
    }
    return listener;
}

/// A port on 127.0.0.1 that was free a moment ago and has no listener now. Throws std::runtime_error
/// when none can be had.
[[nodiscard]] inline int freeLoopbackPort() {
    const LoopbackListener bound = bindOnLoopback();
    ::close(bound.socket);
    return bound.port;
}

/// A socket connected to 127.0.0.1 at `port`, or -1 when nothing accepts there. The caller closes it.
[[nodiscard]] inline int connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Receives from `client` into `request` until it holds the blank line that ends an HTTP request head,
/// or the client stops sending; body bytes that came with the head stay in `request`.
inline void readRequestHead(int client, std::string& request) {
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace vantrel::testsupport
