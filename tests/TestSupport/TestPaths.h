// tests/TestSupport/TestPaths.h: where the tests find this tree's files and the programs it builds.
#pragma once

namespace vantrel::testsupport {

// The values live in one generated source (tests/TestPaths.cmake), so that no other object holds a
// path of the clone it was built in. A program the build does not make (no tests) is the empty text.
extern const char* const kSourceDir;    // the source tree's root
extern const char* const kTestScreens;  // where tests leave screenshots for people to look at
extern const char* const kRunTool;      // vantrel-run
extern const char* const kProgram;      // orvo-vantrel
extern const char* const kFakeWebDriver;
extern const char* const kQtFixture;
extern const char* const kGtkFixture;
extern const char* const kGtk4Fixture;
extern const char* const kCrowdFixture;
extern const char* const kLeakFixture;

} // namespace vantrel::testsupport
