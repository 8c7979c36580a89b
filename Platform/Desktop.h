// Platform/Desktop.h: the services of one desktop that the platform code is written against.
#pragma once

namespace vantrel {

class AccessibilityTree;
class Clipboard;
class Clock;
class Dialogs;
class InputSink;
class InputSource;
class PermissionChecks;
class ScreenCapture;
class Screens;
class SecretStore;
class TextRecognizer;
class Workspace;

/// The services of one desktop, each owned by a backend (or by `FakeDesktop`) that outlives every
/// user of this view. Copying copies the references. Thread: as each service says.
struct Desktop {
    AccessibilityTree& accessibility;
    Workspace& workspace;
    Clipboard& clipboard;
    Screens& screens;
    InputSink& input;
    InputSource& inputSource;
    ScreenCapture& capture;
    TextRecognizer& textRecognition;
    SecretStore& secrets;
    PermissionChecks& permissions;
    Clock& clock;
    Dialogs& dialogs;
};

} // namespace vantrel
