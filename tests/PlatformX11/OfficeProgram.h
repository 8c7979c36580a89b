// tests/PlatformX11/OfficeProgram.h: LibreOffice started for one test on a profile of its own, its empty
// document's window where the test wants it.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include "StartedProgram.h"

#include <memory>
#include <string>

namespace vantrel::testsupport {

/// The LibreOffice module whose empty document is opened.
enum class OfficeModule { writer, calc };

/// LibreOffice (its GTK 3 plug-in) started with one module on a profile of its own in `folder`, which
/// opens straight onto an empty document: no first-start wizard, tip of the day, news bar or question
/// about the default file formats, and no document recovery of an earlier run. The document's window
/// opens at `place`, not maximised. Every process it forked ends with this object.
class OfficeProgram {
public:
    OfficeProgram(OfficeModule module, const std::string& folder, const Rect& place);
    ~OfficeProgram();
    OfficeProgram(const OfficeProgram&) = delete;
    OfficeProgram& operator=(const OfficeProgram&) = delete;

    /// The empty document's window showed (within a minute of the start, which a loaded machine needs).
    [[nodiscard]] bool shown() const { return m_shown; }
    /// The title of the module's empty document ("Untitled 1 - LibreOffice Writer").
    [[nodiscard]] static std::string untitled(OfficeModule module);
    /// The identifier the desktop gives the module's application (its desktop entry's).
    [[nodiscard]] static std::string bundleId(OfficeModule module);

private:
    std::unique_ptr<StartedProgram> m_program;
    bool m_shown = false;
};

} // namespace vantrel::testsupport
