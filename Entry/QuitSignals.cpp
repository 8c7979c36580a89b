// Entry/QuitSignals.cpp: the self-pipe between the signal handlers and the GUI thread.
#include "Entry/QuitSignals.h"

#include <QtCore/QSocketNotifier>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <csignal>

namespace vantrel {

namespace {

// The two ends of the pipe: [0] written by the handler, [1] read on the GUI thread.
int g_pipe[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_pipe[0], &byte, 1);
    errno = saved;
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent) {
    assert(g_pipe[0] < 0 && "one QuitSignals at a time");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        const ssize_t count = ::read(g_pipe[1], bytes, sizeof bytes);
        for (ssize_t index = 0; index < count; ++index)
            Q_EMIT quitRequested();
    });
    setHandler(SIGINT, onQuitSignal);
    setHandler(SIGTERM, onQuitSignal);
}

QuitSignals::~QuitSignals() {
    if (g_pipe[0] < 0) return;
    setHandler(SIGINT, SIG_DFL);
    setHandler(SIGTERM, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace vantrel
