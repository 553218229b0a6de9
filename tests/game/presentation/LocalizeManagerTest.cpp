/*
 * Checks how a text key becomes the string and font a label shows, and how a table in JSON is
 * accepted or refused. The fixture builds a small table in memory and installs it with Use;
 * lookups then read the column picked by GameData::Language. Table and language are both static
 * state, so they are set before a lookup and put back after the test. The refusal tests go through
 * Parse instead and read the captured log, and the last test sends the shipped table down that
 * same path.
 */
#include "game/presentation/LocalizeManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/presentation/LocalizeFont.h"
#include "game/presentation/LocalizeText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::SystemLanguage;
using tovira::GameData;
using tovira::LocalizeFont;
using tovira::LocalizeManager;
using tovira::LocalizeText;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;

namespace {

// Installs the table through the manager's static interface, so a test derived from this needs no
// object of its own to look up a text. The rows are chosen so that a wrong column, a wrong row or
// a missed fallback gives a different string.
struct Localize : ::testing::Test {
    void SetUp() override {
        LocalizeManager::LocalizeDataList table;
        LocalizeManager::LocalizeData greet;
        greet.key = "greet";
        greet.ja = "A";
        greet.en = "B";
        greet.ko = "C";
        greet.zh_TW = "";  // falls back to English
        table.list.push_back(greet);
        // A copy keeps the key "greet" and changes just the Japanese cell, so a lookup in Japanese
        // is the one that can tell which of the two rows was used.
        LocalizeManager::LocalizeData second = greet;
        second.ja = "second";
        table.list.push_back(second);
        LocalizeManager::LocalizeData lines;
        lines.key = "two_lines";
        // The C++ literal holds a single backslash between the words. With no other column filled,
        // this row also depends on the English fallback when another language is set.
        lines.en = "one\\two";
        table.list.push_back(lines);
        LocalizeManager::Use(table);
    }
    void TearDown() override {
        LocalizeManager::Reset();
        // The language outlives the test. Unknown reads the English column, which is what tests
        // that set no language rely on.
        GameData::Language = SystemLanguage::Unknown;
    }
};

struct LanguageCase {
    SystemLanguage language;
    const char* expected;
};

class LocalizeLanguage : public Localize, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LocalizeLanguage, ShowsTheLanguagesColumnOrEnglishForAnEmptyOrMissingOne) {
    GameData::Language = GetParam().language;
    EXPECT_EQ(LocalizeManager::GetLocalizeText("greet"), GetParam().expected);
}

// Two different reasons lead to "B" here: Traditional Chinese has a column whose cell is empty,
// while German and Unknown have no column at all.
INSTANTIATE_TEST_SUITE_P(Columns, LocalizeLanguage,
                         ::testing::Values(LanguageCase{SystemLanguage::Japanese, "A"},
                                           LanguageCase{SystemLanguage::English, "B"},
                                           LanguageCase{SystemLanguage::Korean, "C"},
                                           LanguageCase{SystemLanguage::ChineseTraditional, "B"},
                                           LanguageCase{SystemLanguage::German, "B"},
                                           LanguageCase{SystemLanguage::Unknown, "B"}));

TEST_F(Localize, AMissingKeyHasNoTextAndLeavesTheLabelAsItWas) {
    // The two lookups differ on a missing key: GetLocalizeText returns an empty optional, while
    // Text hands back the key itself.
    EXPECT_FALSE(LocalizeManager::GetLocalizeText("nowhere").has_value());
    EXPECT_EQ(LocalizeManager::Text("nowhere"), "nowhere");
    TestWorld world;
    auto& o = world.Scene().CreateObject("Label");
    auto& label = o.AddComponent<engine::Text>();
    label.text = "before";
    auto& text = o.AddComponent<LocalizeText>();
    // The label must keep "before", not show the key as Text would, so a mistyped key cannot wipe
    // out what the label already says.
    text.SetKey("nowhere");
    EXPECT_EQ(label.text, "before");
    text.SetKey("two_lines");
    EXPECT_EQ(label.text, "one\ntwo") << "a backslash is a line break";
}

TEST_F(Localize, TheFirstOfTwoRowsWithTheSameKeyWins) {
    // Japanese is needed here because it is the column in which the rows differ: "A" comes from
    // the first, "second" would come from the later one.
    GameData::Language = SystemLanguage::Japanese;
    EXPECT_EQ(LocalizeManager::GetLocalizeText("greet"), "A");
}

TEST_F(Localize, FormatFillsTheNumberedPlaces) {
    LocalizeManager::LocalizeDataList table;
    LocalizeManager::LocalizeData row;
    row.key = "ship";
    // Place 0 occurs twice, so replacing just its first occurrence would leave "ship {0}" at the
    // end.
    row.en = "{0} of {1}, ship {0}";
    table.list.push_back(row);
    LocalizeManager::Use(table);
    EXPECT_EQ(LocalizeManager::Format("ship", {"2", "6"}), "2 of 6, ship 2");
}

TEST_F(Localize, LabelsTakeTheFontOfTheirLanguage) {
    TestWorld world;
    auto& fonts = world.Scene().CreateObject("Fonts").AddComponent<LocalizeFont>();
    // The position in fontTypes matters: Simplified Chinese takes entry 0, Japanese and Spanish
    // take entry 1. An entry in languageFonts goes before both, as Korean shows.
    fonts.fontTypes = {{"group0", engine::Text::FontStyle::Normal},
                       {"group1", engine::Text::FontStyle::Bold}};
    fonts.languageFonts = {{SystemLanguage::Korean, {"korean", engine::Text::FontStyle::Bold}}};
    auto& o = world.Scene().CreateObject("Label");
    auto& label = o.AddComponent<engine::Text>();
    auto& text = o.AddComponent<LocalizeText>();
    const std::pair<SystemLanguage, const char*> cases[] = {{SystemLanguage::Japanese, "group1"},
                                                            {SystemLanguage::ChineseSimplified, "group0"},
                                                            {SystemLanguage::Korean, "korean"},
                                                            {SystemLanguage::Spanish, "group1"}};
    for (const auto& [language, font] : cases) {
        GameData::Language = language;
        // The language changes without telling the label. Setting the key again, even to the same
        // one, is what makes it pick up the new font.
        text.SetKey("greet");
        EXPECT_EQ(label.font, font) << engine::LanguageCode(language);
    }
    // Entry 1 no longer exists after this, so a language that would use it has to fall back to
    // entry 0 rather than read past the end.
    fonts.fontTypes.resize(1);
    GameData::Language = SystemLanguage::English;
    text.SetKey("greet");
    EXPECT_EQ(label.font, "group0") << "with one entry every language uses it";
}

// One faulty table. The where text is the path of the fault inside the JSON: "/0/en" is the "en"
// cell of the first row, and "/" is the document itself.
struct BadTable {
    const char* name;
    const char* text;
    const char* where;
};

class LocalizeBadTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(LocalizeBadTable, IsRefusedWithOneErrorNamingTheField) {
    LogCapture log;
    EXPECT_FALSE(LocalizeManager::Parse(GetParam().text, "LocalizeData.json").has_value());
    // This has to be an ASSERT, because the next check reads messages[0], which does not exist if
    // nothing was logged.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(std::string("LocalizeData.json: ") + GetParam().where), std::string::npos)
        << log.messages[0];
}

// NoKey also shows that a row with nothing but a key is accepted: the one error names row 1, not
// row 0.
INSTANTIATE_TEST_SUITE_P(
    Tables, LocalizeBadTable,
    ::testing::Values(BadTable{"NotJson", "[{", "parse error at line 1, column 3"},
                      BadTable{"ColumnTwice", R"([{"key": "a", "en": "x", "en": "y"}])",
                               "/0: key \"en\" is written twice"},
                      BadTable{"NotAnArray", "{\"key\": \"a\"}", "/"},
                      BadTable{"NumberCell", "[{\"key\": \"a\", \"en\": 3}]", "/0/en"},
                      BadTable{"UnknownColumn", "[{\"key\": \"a\", \"fr\": \"x\"}]", "/0/fr"},
                      BadTable{"NoKey", "[{\"key\": \"a\"}, {\"en\": \"x\"}]", "/1/key"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Every text of the shipped table has all eight languages, and no key appears twice.
TEST(LocalizeShippedTable, EveryRowFillsAllEightColumns) {
    LogCapture log;
    auto text = engine::Resources::LoadText("LocalizeData");
    ASSERT_TRUE(text);
    auto table = LocalizeManager::Parse(*text, "LocalizeData.json");
    ASSERT_TRUE(table);
    EXPECT_TRUE(log.messages.empty());
    std::set<std::string> keys;
    for (const auto& row : table->list) {
        // insert reports false in second when the key was already in the set, which is how a
        // repeated row is found.
        EXPECT_TRUE(keys.insert(row.key).second) << "twice: " << row.key;
        for (const std::string* cell :
             {&row.ja, &row.en, &row.zh_CN, &row.zh_TW, &row.ko, &row.id, &row.pt, &row.es})
            EXPECT_FALSE(cell->empty()) << row.key;
    }
    for (const char* needed :
         {"have_coin", "LocalPushNotification1", "LocalPushNotification2", "connection_error", "no_data"})
        EXPECT_TRUE(keys.contains(needed)) << needed;
}

}  // namespace
