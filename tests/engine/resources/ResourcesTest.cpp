/*
 * Checks how text becomes typed tables, how resource names are resolved and how the data folder is
 * chosen. Parsing runs through the from_json overloads below, and each failure shows up as an
 * empty result plus messages held by a LogCapture that is created before the call. The data
 * folder, the application's settings and the environment belong to the whole process, so a test
 * that changes them has to put them back before the next one runs.
 */
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "tests/support/LogCapture.h"

using tovira::testing::LogCapture;

namespace {
struct Row {
    std::string key;
    int weight = 0;
};
// The json library finds this by argument-dependent lookup, so it must stay in Row's namespace.
// at() throws on a missing key; a lookup with a default would let a row without a weight pass as
// 0.
void from_json(const nlohmann::json& j, Row& r) {
    j.at("key").get_to(r.key);
    j.at("weight").get_to(r.weight);
}
struct Table {
    std::vector<Row> rows;
};
void from_json(const nlohmann::json& j, Table& t) { j.at("rows").get_to(t.rows); }

}  // namespace

TEST(Resources, BadDataGivesOneErrorNamingTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Paths count from zero, so /rows/1/weight is the second row's field. A missing key has no
    // path of its own, so the row holding it is named. The cut-off text fails before from_json
    // runs.
    const Case cases[] = {
        {R"({"rows": [{"key": "a", "weight": 1}, {"key": "b", "weight": "heavy"}]})",
         "course.json: /rows/1/weight: type must be number"},
        {R"({"rows": [{"key": "a"}]})", "course.json: /rows/0: key 'weight' not found"},
        {R"({"rows": [)", "course.json: parse error at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture catcher;
        EXPECT_FALSE(engine::Resources::ParseJson<Table>(c.text, "course.json"));
        ASSERT_EQ(catcher.messages.size(), 1u);
        // rfind from position 0 can match only at the start, so the message must begin with the
        // expected text but may go on after it.
        EXPECT_EQ(catcher.messages[0].rfind(c.expected, 0), 0u) << catcher.messages[0];
    }
    auto good =
        engine::Resources::ParseJson<Table>(R"({"rows": [{"key": "a", "weight": 3}]})", "course.json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->rows.at(0).weight, 3);
}

TEST(Resources, NamesCannotClimbOutOfTheDataFolder) {
    LogCapture catcher;
    EXPECT_FALSE(engine::Resources::LoadText("../etc/passwd"));
    EXPECT_FALSE(engine::Resources::LoadText("/etc/passwd"));
    EXPECT_FALSE(engine::Resources::LoadText("NoSuchTable"));
    EXPECT_EQ(catcher.messages.size(), 3u);
}

TEST(Resources, AMissingResourceIsReportedUnderTheFileNameADesignerWrites) {
    engine::Resources::SetDataDir("/nonexistent");
    LogCapture catcher;
    EXPECT_FALSE(engine::Resources::LoadText("course"));
    // Cleared before the ASSERT below, which would leave the test on failure and pass the override
    // on to later tests.
    engine::Resources::SetDataDir(std::nullopt);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_NE(catcher.messages[0].find("/nonexistent/course.json"), std::string::npos) << catcher.messages[0];
}

namespace {

// Sets the application's settings and one environment variable for a test, and puts both back.
class DataDirSettings : public ::testing::Test {
protected:
    static constexpr const char* Variable = "ENGINE_TEST_DATA_PATH";

    void SetUp() override {
        // Copied, because a later setenv may invalidate getenv's pointer. An unset variable stays
        // nullopt, distinct from an empty one.
        if (const char* v = std::getenv(Variable)) previousValue = v;
    }
    void TearDown() override {
        engine::Application::Configure(previous);
        if (previousValue)
            setenv(Variable, previousValue->c_str(), 1);
        else
            unsetenv(Variable);
    }

    // Read while the fixture is constructed, before the test body calls Configure.
    engine::ApplicationSettings previous = engine::Application::Settings();
    std::optional<std::string> previousValue;
};

}  // namespace

TEST_F(DataDirSettings, TheDataFolderComesFromTheApplicationsSettings) {
    // This test program runs from the build folder; an installed copy runs from elsewhere.
    const auto programDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto inBuild = programDir.parent_path().string();
    // The ".." is folded as text, so the folder need not exist: a program in /b/tests gives
    // /b/share/no-such-program-folder/data.
    const std::string installed =
        (programDir / ".." / "share" / "no-such-program-folder" / "data").lexically_normal().string();
    struct Case {
        const char* name;
        const char* variableInSettings;
        const char* environment;  // null: unset
        std::string buildDir;
        std::string expected;
    };
    // In the last case a program in /b/tests meets the build folder /b/tests-other: the shared
    // letters must not count, only whole path components.
    const Case cases[] = {
        {"the variable named in the settings wins", Variable, "/from/environment", inBuild,
         "/from/environment"},
        {"an empty variable is as good as none", Variable, "", inBuild, "/source/data"},
        {"an unset variable leaves the source tree", Variable, nullptr, inBuild, "/source/data"},
        {"no variable in the settings: the environment is not read", "", "/from/environment", inBuild,
         "/source/data"},
        {"a program outside its build folder never reads the source tree", Variable, nullptr,
         "/elsewhere/build", installed},
        {"nor does one that knows no build folder", Variable, nullptr, "", installed},
        {"a build folder that only starts with the same letters is another one", Variable, nullptr,
         programDir.string() + "-other", installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ApplicationSettings s;
        s.folderName = "no-such-program-folder";
        s.dataPathVariable = c.variableInSettings;
        s.sourceDataDir = "/source/data";
        s.buildDir = c.buildDir;
        engine::Application::Configure(s);
        // Both branches are needed, since the value set by one case would otherwise still be there
        // in the next.
        if (c.environment)
            setenv(Variable, c.environment, 1);
        else
            unsetenv(Variable);
        EXPECT_EQ(engine::Resources::DataDir(), std::filesystem::path(c.expected));
    }
}

TEST(Resources, AHugeOrMultiLineStringIsQuotedAsAShortExcerptOnOneLine) {
    // A 60,000-character key with a control character in it: the parser's message quotes it
    // whole, and once took the game down reading that message.
    const std::string huge(60'000, 'k');
    // The long text sits in turn in a key with a raw control character, in a valid value beside a
    // wrongly typed weight, and in a key before the text breaks off. The last case has a raw line
    // break inside a string.
    const std::string cases[] = {
        R"({"rows": [{")" + huge + "\x01" + R"(": 1}]})",
        R"({"rows": [{"key": ")" + huge + R"(", "weight": "x"}]})",
        R"({"rows": [{"key": "a", "weight": 1}], ")" + huge + R"(": [)",
        "{\"rows\": [{\"key\": \"two\nlines\", \"weight\": 1}]}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        LogCapture catcher;
        EXPECT_FALSE(engine::Resources::ParseJson<Table>(text, "course.json"));
        ASSERT_EQ(catcher.messages.size(), 1u);
        const std::string& message = catcher.messages[0];
        EXPECT_EQ(message.rfind("course.json: ", 0), 0u) << message;
        EXPECT_LT(message.size(), 400u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}
