// tests/PlatformX11/X11TestDesktop.h: the real X11 desktop for tests, with stand-ins for the parts that
// these tests do not exercise (listening to input, the permission checks).
#pragma once

#include "Platform/InputSource.h"
#include "Platform/PermissionChecks.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"

#include <memory>
#include <optional>

namespace vantrel::testsupport {

/// Listens to nothing.
class SilentInputSource final : public InputSource {
public:
    std::unique_ptr<InputListening> listen(std::function<void(const ObservedInput&)>) override {
        return nullptr;
    }
};

/// Grants everything and asks nothing.
class GrantedPermissions final : public PermissionChecks {
public:
    bool isGranted(Permission) override { return true; }
    void request(Permission) override {}
    void openSettings(Permission) override {}
};

/// An `X11Desktop` on the session's display. Made on the test's (GUI) thread.
struct X11TestDesktop {
    SilentInputSource inputSource;
    GrantedPermissions permissions;
    X11Desktop real{inputSource, permissions};
    Desktop desktop() { return real.desktop(); }
};

/// The real desktop that listens to the display's input as a recording does, its own input told apart.
struct RecordingDesktop {
    RecordInputSource source{std::nullopt, [this] { return real.ownInputClientBase().value_or(0); }};
    GrantedPermissions permissions;
    X11Desktop real{source, permissions};
};

} // namespace vantrel::testsupport
