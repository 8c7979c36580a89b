// Platform/X11Desktop/X11Desktop.cpp: assembling the X11 desktop.
#include "Platform/X11Desktop/X11Desktop.h"

#include "Platform/Qt/QtDesktopServices.h"
#include "Platform/SteadyClock.h"
#include "Platform/X11/ATSPIAccessibility.h"
#include "Platform/X11/SecretServiceStore.h"
#include "Platform/X11/TesseractRecognizer.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11Workspace.h"
#include "Platform/X11/XCBScreenCapture.h"
#include "Platform/X11/XTestInputSink.h"

#include <unistd.h>

namespace vantrel {

// The input sink of a desktop without a display: every post reports the connection lost.
class X11Desktop::LostInput final : public InputSink {
public:
    PostResult post(const InputEvent&) override { return PostResult::lost; }
    void releaseAll() override {}
};

X11Desktop::X11Desktop(InputSource& inputSource, PermissionChecks& permissions)
    : m_inputSource(inputSource)
    , m_permissions(permissions)
    , m_windows(X11Windows::connect())
    , m_workspace(std::make_unique<X11Workspace>(m_windows.get(), getpid()))
    , m_accessibility(std::make_unique<ATSPIAccessibility>(m_windows.get(), getpid()))
    , m_input(m_windows ? XTestInputSink::connect() : nullptr)
    , m_lostInput(std::make_unique<LostInput>())
    , m_capture(std::make_unique<XCBScreenCapture>())
    , m_recognizer(std::make_unique<TesseractRecognizer>())
    , m_secrets(std::make_unique<SecretServiceStore>())
    , m_clock(std::make_unique<SteadyClock>())
    , m_qt(std::make_unique<QtDesktopServices>()) {}

X11Desktop::~X11Desktop() = default;

Desktop X11Desktop::desktop() {
    InputSink& input = m_input ? static_cast<InputSink&>(*m_input) : *m_lostInput;
    return Desktop{*m_accessibility, *m_workspace,  *m_qt,      *m_qt,         input,    m_inputSource,
                   *m_capture,       *m_recognizer, *m_secrets, m_permissions, *m_clock, *m_qt};
}

std::optional<std::uint32_t> X11Desktop::ownInputClientBase() const {
    if (!m_input) return std::nullopt;
    return m_input->resourceIdBase();
}

} // namespace vantrel
