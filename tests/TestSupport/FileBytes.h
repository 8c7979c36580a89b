// tests/TestSupport/FileBytes.h: whole files read and written as bytes, for tests that prepare or inspect
// the files a step works on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// Replaces the file's content with exactly these bytes; a failed write fails the test.
void writeBytes(const std::string& path, std::string_view bytes);
/// Every byte of the file; empty when it cannot be read.
[[nodiscard]] std::string readBytes(const std::string& path);
/// The file's lines without their line breaks; none when it cannot be read.
[[nodiscard]] std::vector<std::string> readLines(const std::string& path);

} // namespace vantrel::testsupport
