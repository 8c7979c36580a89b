// tests/EntryX11/SmallScreenX11Test.cpp: the orvo-vantrel program on a 1280 × 800 screen of its own (a
// private Xvfb with openbox and a 40-pixel panel along the top): its main window opens whole inside the
// work area, title bar and borders included.
#include "TestSupport/TestPaths.h"
#include "VantrelCore/DataActivities/ProcessTools.h"

#include "DesktopProgram.h"
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using entrytest::eventually;
using entrytest::output;
using entrytest::Program;

constexpr int kPanelHeight = 40;

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    [[nodiscard]] bool contains(const Box& inner) const {
        return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width &&
               inner.y + inner.height <= y + height;
    }
    [[nodiscard]] std::string text() const {
        std::ostringstream out;
        out << width << "x" << height << "+" << x << "+" << y;
        return out.str();
    }
};

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The display of its own, as a person with a small laptop screen has it.
class SmallDisplay {
public:
    explicit SmallDisplay(xcb_connection_t* connection)
        : m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

    xcb_atom_t atom(const std::string& name) const {
        const Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const std::string& name) const {
        const Owned<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_ANY, 0, 64),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32) return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }
    std::optional<Box> workArea() const {
        const std::vector<std::uint32_t> area = cardinals(m_root, "_NET_WORKAREA");
        if (area.size() < 4) return std::nullopt;
        return Box{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                   static_cast<int>(area[3])};
    }
    // The window with the frame the window manager put around it, on the screen.
    std::optional<Box> framed(xcb_window_t window) const {
        const Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
            &std::free);
        const Owned<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr),
            &std::free);
        const std::vector<std::uint32_t> frame = cardinals(window, "_NET_FRAME_EXTENTS");
        if (!geometry || !origin || frame.size() != 4) return std::nullopt;
        const auto left = static_cast<int>(frame[0]);
        const auto right = static_cast<int>(frame[1]);
        const auto top = static_cast<int>(frame[2]);
        const auto bottom = static_cast<int>(frame[3]);
        return Box{origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                   geometry->height + top + bottom};
    }
    // A dock along the top, as a desktop's panel: the work area starts below it.
    void addPanel(int width) {
        const xcb_window_t panel = xcb_generate_id(m_connection);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, panel, m_root, 0, 0,
                          static_cast<std::uint16_t>(width), kPanelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        const std::array<std::uint32_t, 12> strut = {
            0, 0, kPanelHeight, 0, 0, 0, 0, 0, 0, static_cast<std::uint32_t>(width - 1), 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(strut.size()), strut.data());
        xcb_map_window(m_connection, panel);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

class SmallScreenX11Test : public entrytest::ProgramTest {};

TEST_F(SmallScreenX11Test, TheMainWindowOpensWholeInsideTheWorkAreaOfA1280By800Screen) {
    const auto xvfb = ProcessTools::find("Xvfb");
    const auto openbox = ProcessTools::find("openbox");
    ASSERT_TRUE(xvfb && openbox) << "Xvfb and openbox are needed";
    // Xvfb picks a free display and writes its number once it takes connections.
    const std::string numberFile = folder_ / "display";
    Program server(*xvfb, {}, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                   numberFile);
    std::string number;
    ASSERT_TRUE(eventually([&] {
        std::ifstream file(numberFile);
        return std::getline(file, number) && !file.eof();
    })) << "the private X server did not start";
    const std::string display = ":" + number;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.c_str(), nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    SmallDisplay screen(connection.get());

    // The panel is there before the window manager starts, which takes it in with the windows it finds.
    screen.addPanel(1280);
    Program windowManager(*openbox, {"DISPLAY=" + display}, {"--sm-disable"});
    ASSERT_TRUE(eventually([&] { return screen.workArea() && screen.workArea()->y == kPanelHeight; }))
        << "openbox did not start, or the panel did not shrink the work area";
    const Box workArea = *screen.workArea();
    EXPECT_EQ(workArea.text(), "1280x760+0+40");

    std::vector<std::string> variables = environment();
    variables.insert(variables.begin(), "DISPLAY=" + display);
    Program program(testsupport::kProgram, variables);
    ASSERT_GT(program.pid(), 0);
    std::string window;
    ASSERT_TRUE(eventually([&] {
        window = output({"env", "DISPLAY=" + display, "xdotool", "search", "--all", "--onlyvisible", "--pid",
                         std::to_string(program.pid()), "--name", "^Orvo Vantrel$"});
        return !window.empty();
    })) << "the main window did not appear";
    const auto id = static_cast<xcb_window_t>(std::stoul(window.substr(0, window.find('\n'))));
    std::optional<Box> framed;
    EXPECT_TRUE(eventually([&] {
        framed = screen.framed(id);
        return framed && workArea.contains(*framed);
    })) << "the framed window "
        << (framed ? framed->text() : "(not framed)") << " is not inside the work area " << workArea.text();
    // Cut to fit, not shrunk to nothing: as wide as the screen allows, and taller than its smallest.
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->width, workArea.width);
    EXPECT_GE(framed->height, 600);
}

} // namespace
} // namespace vantrel
