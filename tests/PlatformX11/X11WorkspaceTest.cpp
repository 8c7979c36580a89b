// tests/PlatformX11/X11WorkspaceTest.cpp: the workspace over the window manager: a window of another
// machine is nobody's here, whatever process it names.
#include "Platform/X11/X11Workspace.h"

#include "Platform/X11/X11Windows.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace vantrel {
namespace {

void setProperty(xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type,
                 std::uint8_t format, std::uint32_t length, const void* data) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, type, format, length, data);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class X11WorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        windows = X11Windows::connect();
        ASSERT_TRUE(windows);
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        // A local process that the remote window will name.
        bystander = fork();
        if (bystander == 0) {
            pause();
            _exit(0);
        }
        window.setWindowTitle("Remote Client Window");
        window.setGeometry(400, 300, 200, 150);
        window.show();
    }
    void TearDown() override {
        if (bystander > 0) {
            kill(bystander, SIGKILL);
            waitpid(bystander, nullptr, 0);
        }
        if (connection != nullptr) xcb_disconnect(connection);
    }
    // The window of this test as the window manager lists it, once it is managed and shown.
    std::optional<ClientWindow> managed() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            for (ClientWindow& client : windows->clients()) {
                if (client.id == window.winId() && client.isViewable) return client;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    // Claims the window comes from the machine and names the process, as a forwarded client's would.
    void claim(const std::string& machine, std::uint32_t pid) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        setProperty(connection, id, "WM_CLIENT_MACHINE", XCB_ATOM_STRING, 8,
                    static_cast<std::uint32_t>(machine.size()), machine.data());
        setProperty(connection, id, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, 1, &pid);
    }

    std::unique_ptr<X11Windows> windows;
    xcb_connection_t* connection = nullptr;
    pid_t bystander = -1;
    QWidget window;
};

TEST_F(X11WorkspaceTest, ARemoteClientsWindowNamesNoLocalProcess) {
    X11Workspace workspace(windows.get(), getpid());
    ASSERT_TRUE(managed());
    claim("far-away.example", static_cast<std::uint32_t>(bystander));
    const auto client = managed();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->pid, std::nullopt);
    const Point inside{client->frame.midX(), client->frame.midY()};
    EXPECT_EQ(workspace.processAt(inside), std::nullopt);
    for (const RunningApplication& application : workspace.runningApplications()) {
        EXPECT_NE(application.pid, bystander);
        EXPECT_NE(application.pid, getpid());
    }
    // Quitting the process the window names reaches nothing: the bystander still runs.
    EXPECT_EQ(workspace.application(bystander), std::nullopt);
    EXPECT_EQ(kill(bystander, 0), 0);
}

TEST_F(X11WorkspaceTest, ALocalClientsWindowIsItsOwnProcesss) {
    X11Workspace workspace(windows.get(), getpid());
    ASSERT_TRUE(managed());
    char host[256] = {};
    gethostname(host, sizeof host);
    claim(host, static_cast<std::uint32_t>(getpid()));
    const auto client = managed();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->pid, getpid());
    EXPECT_EQ(workspace.processAt(Point{client->frame.midX(), client->frame.midY()}), getpid());
    // Named for the accessibility tree as its window, and no menu.
    EXPECT_EQ(workspace.windowAt(Point{client->frame.midX(), client->frame.midY()}),
              (WindowAtPoint{std::to_string(client->id), getpid(), false}));
}

} // namespace
} // namespace vantrel
