// tests/PlatformX11/SecretServiceStoreTest.cpp: credentials stored with secret-tool in the test session's
// keyring, found by the driver in the order service, server, label.
#include "Platform/X11/SecretServiceStore.h"

#include "Platform/Fake/FakeDesktop.h"
#include "Platform/MacDriver.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/UUID.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vantrel {
namespace {

class SecretServiceStoreTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
            GTEST_SKIP() << "needs the keyring of tests/TestSupport/desktop-session.sh";
        tool = ProcessTools::find("secret-tool");
        if (!tool) GTEST_SKIP() << "secret-tool is missing (Debian package libsecret-tools)";
    }
    /// A name no other test uses.
    std::string fresh(const std::string& base) { return base + "-" + makeHexID(); }
    void store(const std::string& label, const std::vector<std::string>& attributes,
               const std::string& secret) {
        std::vector<std::string> arguments = {"store", "--label=" + label};
        arguments.insert(arguments.end(), attributes.begin(), attributes.end());
        const auto result = ProcessTools::run(*tool, arguments, {.input = secret, .timeout = 20}, {});
        ASSERT_EQ(result.status, 0) << result.error;
    }
    Desktop desktop() {
        const Desktop d = fake.desktop();
        return Desktop{d.accessibility, d.workspace,       d.clipboard, d.screens,     d.input, d.inputSource,
                       d.capture,       d.textRecognition, store_,      d.permissions, d.clock, d.dialogs};
    }
    std::string failure(MacDriver& driver, const std::string& name) {
        try {
            (void)driver.credential(name, {});
        } catch (const StepFailure& failure) {
            return failure.message();
        }
        return "no failure";
    }

    std::optional<std::string> tool;
    FakeDesktop fake;
    SecretServiceStore store_;
};

TEST_F(SecretServiceStoreTest, LookupsInOrder) {
    MacDriver driver(desktop());
    const std::string both = fresh("both");
    store("web " + both, {"server", both, "user", "bob"}, "server-pw");
    store("app " + both, {"service", both, "account", "ada"}, "service-pw");
    const std::string server = fresh("imap.example.org");
    store("mail " + server, {"server", server, "username", "carol"}, "carol-pw");
    const std::string label = fresh("Bank login");
    store(label, {"kind", "bank", "account", "dave"}, "dave-pw");
    const std::string noAccount = fresh("noaccount");
    store("x", {"service", noAccount}, "lonely");

    struct Case {
        std::string name;
        std::string lookup;
        Credential expected;
    };
    const std::vector<Case> cases = {
        {"ServiceBeforeServer", both, {"ada", "service-pw"}},
        {"Server", server, {"carol", "carol-pw"}},
        {"Label", label, {"dave", "dave-pw"}},
        {"NoAccount", noAccount, {"", "lonely"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driver.credential(c.lookup, {}), c.expected);
    }
}

TEST_F(SecretServiceStoreTest, MissingAndNotUTF8) {
    MacDriver driver(desktop());
    const std::string binary = fresh("binary");
    store("b", {"service", binary, "account", "eve"}, "\xff\xfe\x01");
    for (const std::string& name : {binary, fresh("missing")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure(driver, name),
                  "Credential \u201C" + name +
                      "\u201D was not found in the keyring. Add it in your keyring manager "
                      "(for example Passwords and Keys) with \u201C" +
                      name + "\u201D as its name.");
    }
}

} // namespace
} // namespace vantrel
