#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

using tovira::testing::LogCapture;

namespace {
struct Row {
    std::string key;
    int weight = 0;
};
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
    const auto before = engine::Resources::DataDir();
    engine::Resources::SetDataDir("/nonexistent");
    LogCapture catcher;
    EXPECT_FALSE(engine::Resources::LoadText("course"));
    engine::Resources::SetDataDir(before);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_NE(catcher.messages[0].find("/nonexistent/course.json"), std::string::npos) << catcher.messages[0];
}
