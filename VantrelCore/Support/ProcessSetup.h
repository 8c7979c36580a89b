// Support/ProcessSetup.h: the process-wide settings every program using the core makes once.
#pragma once

namespace vantrel {

/// Makes the process-wide settings the core relies on; each program's `main` calls it once, before any
/// other thread starts. Today: SIGPIPE is ignored, so that writing to a child that has closed its input
/// or to a peer that has gone away fails that write (EPIPE) instead of ending the program; child
/// processes get the default disposition back when they start. Qt's event loop is kept off GLib's
/// default main context (QT_NO_GLIB): the accessibility library watches its direct connections to
/// applications from that context whatever context it is told to use, so a GUI thread iterating it
/// would handle those connections beside the accessibility thread that uses them, a misuse libdbus
/// ends the program for. The core formats and reads numbers without the C library's locale, so no
/// locale is set here.
void prepareProcess();

} // namespace vantrel
