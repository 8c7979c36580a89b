// tests/TestSupport/EnvironmentValue.h: environment variables changed by a test and put back after it.
#pragma once

#include "VantrelCore/Support/Environment.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::testsupport {

/// Removes the variable from the process environment, under the environment lock.
inline void unsetEnvironment(const std::string& name) {
    std::lock_guard lock(environmentMutex());
    ::unsetenv(name.c_str());
}

/// Remembers a variable (its value, or that it is unset), optionally sets it, and puts it back as it
/// was when the object ends, whatever the test changed in between.
class EnvironmentValue {
public:
    /// Remembers the variable and leaves it as it is.
    explicit EnvironmentValue(std::string name)
        : m_name(std::move(name))
        , m_old(getEnvironment(m_name)) {}
    /// Remembers the variable, then sets it to `value`.
    EnvironmentValue(std::string name, std::string_view value)
        : EnvironmentValue(std::move(name)) {
        setEnvironment(m_name, value);
    }
    ~EnvironmentValue() {
        if (m_old) {
            setEnvironment(m_name, *m_old);
        } else {
            unsetEnvironment(m_name);
        }
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace vantrel::testsupport
