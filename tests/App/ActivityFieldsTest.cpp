// Tests of the step editor's field schemas over fixture catalogs: dropped keys, kinds, labels,
// overrides and the appended fields.
#include "App/ActivityFields.h"

#include "App/ActivityCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using Kind = ActivityField::Kind;

// A catalog of one entry of the type with the given "fields" JSON array.
ActivityCatalog catalogWith(const std::string& type, const std::string& fields) {
    return ActivityCatalog::fromJSONText(R"([{"type":")" + type +
                                         R"(","name":"N","icon":"Code","color":"#000000","category":"C",)"
                                         R"("categoryOrder":0,"fields":)" +
                                         fields + "}]");
}

std::vector<std::string> keysOf(const std::vector<ActivityField>& fields) {
    std::vector<std::string> keys;
    for (const ActivityField& field : fields)
        keys.push_back(field.key);
    return keys;
}

const ActivityField* fieldOf(const std::vector<ActivityField>& fields, std::string_view key) {
    for (const ActivityField& field : fields) {
        if (field.key == key) return &field;
    }
    return nullptr;
}

TEST(ActivityFieldsTest, TheTablesHoldTheirFixedEntries) {
    EXPECT_EQ(ActivityFields::hidden().size(), 32u);
    EXPECT_EQ(ActivityFields::targetKeys().size(), 6u);
    EXPECT_EQ(ActivityFields::numberKeys().size(), 19u);
    EXPECT_EQ(ActivityFields::switchKeys().size(), 4u);
    EXPECT_EQ(ActivityFields::overrides().size(), 10u);
    EXPECT_EQ(ActivityFields::extra().size(), 26u);
    EXPECT_TRUE(ActivityFields::hidden().contains("tableName"));
}

TEST(ActivityFieldsTest, ATypeNobodyKnowsHasNoFields) {
    EXPECT_TRUE(ActivityFields::fields("teleport", ActivityCatalog()).empty());
}

TEST(ActivityFieldsTest, WithAnEmptyCatalogMailGetsItsServerFieldsOnly) {
    const std::vector<ActivityField> fields = ActivityFields::fields("send_email", ActivityCatalog());
    EXPECT_EQ(keysOf(fields), (std::vector<std::string>{"host", "port", "security", "username",
                                                        "passwordVariable", "authMode", "timeoutMs"}));
    const std::vector<ActivityField> expectedStart = {
        {"host", "SMTP server", Kind::text, {}, "smtp.example.com", ""},
        {"port", "Port", Kind::number, {}, "587", ""},
        {"security",
         "Security",
         Kind::options,
         {{"starttls", "STARTTLS"}, {"ssl", "SSL/TLS"}, {"none", "None"}},
         "",
         ""},
    };
    EXPECT_EQ(std::vector<ActivityField>(fields.begin(), fields.begin() + 3), expectedStart);
    EXPECT_EQ(fields[4].help, "Load it with Get Credential.");
    const std::vector<ActivityField> reading = ActivityFields::fields("read_email", ActivityCatalog());
    EXPECT_EQ(reading[0].placeholder, "imap.example.com");
    EXPECT_EQ(reading[2].options.front().value, "ssl");
}

TEST(ActivityFieldsTest, TargetedTypesDropTheirTargetKeysButAScreenshotKeepsItsRegion) {
    const auto click = ActivityFields::fields(
        "click", catalogWith("click", R"([{"key":"x"},{"key":"y"},{"key":"selector"},{"key":"windowTitle"},
                                          {"key":"clickType","label":"Button"},{"key":"imagePath"},{"key":"ocrText"}])"));
    EXPECT_EQ(keysOf(click), std::vector<std::string>{"clickType"});

    const auto screenshot = ActivityFields::fields(
        "screenshot",
        catalogWith("screenshot", R"([{"key":"x"},{"key":"y"},{"key":"selector"},{"key":"windowTitle"},
                                                    {"key":"imagePath"},{"key":"ocrText"}])"));
    EXPECT_EQ(keysOf(screenshot), (std::vector<std::string>{"x", "y", "savePath"}));
    EXPECT_EQ(screenshot[0].kind, Kind::number);
    EXPECT_EQ(screenshot[2],
              (ActivityField{"savePath", "Save as (.png)", Kind::text, {}, "~/Desktop/shot.png", ""}));

    const auto listed = ActivityFields::fields(
        "screenshot", catalogWith("screenshot", R"([{"key":"savePath","label":"File"}])"));
    EXPECT_EQ(listed,
              std::vector<ActivityField>{(ActivityField{"savePath", "File", Kind::text, {}, "", ""})});

    // Not targeted: the same keys are ordinary fields.
    const auto window = ActivityFields::fields(
        "window_action", catalogWith("window_action", R"([{"key":"x"},{"key":"windowTitle"}])"));
    EXPECT_EQ(keysOf(window), (std::vector<std::string>{"x", "windowTitle"}));
}

TEST(ActivityFieldsTest, ADroppedTargetKeyDoesNotStopItsExtraField) {
    const auto fields = ActivityFields::fields(
        "read_text", catalogWith("read_text", R"([{"key":"imagePath","label":"Mine"}])"));
    const ActivityField* image = fieldOf(fields, "imagePath");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->label, "Image file (OCR, optional)");
    EXPECT_EQ(keysOf(fields), (std::vector<std::string>{"ocrLanguage", "imagePath", "width", "height"}));
}

TEST(ActivityFieldsTest, HiddenKeysAreNeverShown) {
    for (const char* type : {"log", "click", "invoke_workflow"}) {
        SCOPED_TRACE(type);
        const auto fields =
            ActivityFields::fields(type, catalogWith(type, R"([{"key":"platform"},{"key":"breakpoint"},
                                                                            {"key":"selectorParts"},{"key":"tableName"}])"));
        EXPECT_EQ(fieldOf(fields, "platform"), nullptr);
        EXPECT_EQ(fieldOf(fields, "breakpoint"), nullptr);
        EXPECT_EQ(fieldOf(fields, "selectorParts"), nullptr);
        EXPECT_EQ(fieldOf(fields, "tableName"), nullptr);
    }
}

struct KindCase {
    std::string name;
    std::string type;
    std::string field; // one catalog field as JSON
    Kind expected;
    std::vector<ActivityField::Option> options;
};

TEST(ActivityFieldsTest, KindsComeFromOptionsThenTheCatalogKindThenTheKeyThenTheOverrides) {
    const std::vector<KindCase> cases = {
        {"NoKindPlainKey", "log", R"({"key":"message"})", Kind::text, {}},
        {"CatalogNumber", "log", R"({"key":"message","kind":"number"})", Kind::number, {}},
        {"CatalogJSON", "log", R"({"key":"message","kind":"json"})", Kind::code, {}},
        {"CatalogKindOtherWord", "log", R"({"key":"message","kind":"bool"})", Kind::text, {}},
        {"CatalogKindWrongCase", "log", R"({"key":"message","kind":"Number"})", Kind::text, {}},
        {"NumberKey", "log", R"({"key":"timeoutMs"})", Kind::number, {}},
        {"SwitchKey", "list_files", R"({"key":"recursive"})", Kind::boolean, {}},
        {"UnknownKindOnNumberKey", "log", R"({"key":"count","kind":"whatever"})", Kind::number, {}},
        {"EmptyOptionsCountAsNone", "log", R"({"key":"count","options":[]})", Kind::number, {}},
        {"OptionWithoutLabelShowsItsValue",
         "log",
         R"({"key":"level","options":[{"value":"info"},{"value":"debug","label":"Debug"}]})",
         Kind::options,
         {{"info", "info"}, {"debug", "Debug"}}},
        {"OptionsWinOverKind",
         "log",
         R"({"key":"level","kind":"number","options":[{"value":"a"}]})",
         Kind::options,
         {{"a", "a"}}},
        {"OverrideBeatsCatalogKind",
         "run_command",
         R"({"key":"shell","kind":"number"})",
         Kind::options,
         {{"zsh", "zsh (Terminal)"},
          {"bash", "bash"},
          {"sh", "sh"},
          {"powershell", "PowerShell (if installed)"},
          {"cmd", "cmd (Windows; runs in zsh)"}}},
        {"OverrideBeatsCatalogOptions",
         "write_file",
         R"({"key":"content","options":[{"value":"x"}]})",
         Kind::multiline,
         {}},
        {"OverrideForCode", "http_request", R"({"key":"headers"})", Kind::code, {}},
        {"BrowserChoiceNamesThisPlatform",
         "open_browser",
         R"({"key":"browser"})",
         Kind::options,
         {{"default", "Default (Chromium)"},
          {"chrome", "Chrome"},
          {"brave", "Brave"},
          {"edge", "Edge"},
          {"firefox", "Firefox"}}},
        {"OverrideIsPerType", "log", R"({"key":"shell"})", Kind::text, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fields = ActivityFields::fields(c.type, catalogWith(c.type, "[" + c.field + "]"));
        ASSERT_FALSE(fields.empty());
        EXPECT_EQ(fields[0].kind, c.expected);
        EXPECT_EQ(fields[0].options, c.options);
    }
}

TEST(ActivityFieldsTest, LabelsComeFromTheCatalogElseTheKey) {
    const auto fields = ActivityFields::fields(
        "log", catalogWith("log", R"([{"key":"message","label":"Say"},{"key":"level"}])"));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (ActivityField{"message", "Say", Kind::text, {}, "", ""}));
    EXPECT_EQ(fields[1], (ActivityField{"level", "level", Kind::text, {}, "", ""}));
}

TEST(ActivityFieldsTest, ACatalogFieldReplacesTheExtraFieldOfItsKey) {
    const auto fields = ActivityFields::fields(
        "find_elements",
        catalogWith("find_elements", R"([{"key":"timeout","label":"Wait at most, in ms"}])"));
    EXPECT_EQ(keysOf(fields), (std::vector<std::string>{"timeout", "selector", "saveToVariable"}));
    EXPECT_EQ(fields[0].label, "Wait at most, in ms");
}

TEST(ActivityFieldsTest, AKeyTheCatalogListsTwiceIsShownTwice) {
    const auto fields =
        ActivityFields::fields("log", catalogWith("log", R"([{"key":"message"},{"key":"message"}])"));
    EXPECT_EQ(keysOf(fields), (std::vector<std::string>{"message", "message"}));
}

TEST(ActivityFieldsTest, ExtraFieldsAreAppendedInTableOrderWithTheirTexts) {
    const auto fields = ActivityFields::fields("invoke_workflow", ActivityCatalog());
    const std::vector<ActivityField> expected = {
        {"workflowPath",
         "Workflow file",
         Kind::text,
         {},
         "~/Documents/child.vantrel.json",
         "A .vantrel.json file. Relative paths start from this project's folder."},
        {"arguments",
         "Inputs (JSON)",
         Kind::code,
         {},
         R"({"input": "{{name}}"})",
         "Child variable \u2192 value. Declare each input as a variable in the child workflow."},
        {"outputMappings",
         "Outputs (JSON)",
         Kind::code,
         {},
         R"({"result": "childResult"})",
         "Child variable \u2192 variable in this workflow."},
    };
    EXPECT_EQ(fields, expected);
    const auto credential = ActivityFields::fields("get_credential", ActivityCatalog());
    ASSERT_EQ(credential.size(), 3u);
    EXPECT_EQ(credential[0].label, "Keyring item name");
    EXPECT_EQ(credential[0].help, "On Linux this reads the desktop keyring (Windows: Credential Manager).");
}

TEST(ActivityFieldsTest, OptionsKeepTheirPairsInOrder) {
    const std::vector<ActivityField::Option> options = ActivityFields::options({{"b", "Bee"}, {"a", "Ay"}});
    EXPECT_EQ(options, (std::vector<ActivityField::Option>{{"b", "Bee"}, {"a", "Ay"}}));
}

} // namespace
} // namespace vantrel
