/*
 * Checks that a player name is cut to the width of its ranking column, counting wide characters as
 * two columns and ending a cut name with an ellipsis.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Utf8.h"
#include "game/screens/RankingData.h"

using tovira::RankingData;

namespace {

struct NameCase {
    const char* label;
    std::string name;
    std::string shown;
};

class RankingName : public ::testing::TestWithParam<NameCase> {};

// A name wider than its column ran into the score; the server allows 64 bytes.
TEST_P(RankingName, FitsTheNameColumnWithAnEllipsis) {
    const std::string shown = RankingData::FitName(GetParam().name);
    EXPECT_EQ(shown, GetParam().shown);
    // The width is counted again here, apart from FitName, so a wrong expected text would be
    // noticed too.
    int columns = 0;
    for (char32_t c : engine::Utf8::Decode(shown)) columns += c >= 0x3000 ? 2 : 1;
    EXPECT_LE(columns, RankingData::NameColumns);
}

// Twelve wide characters need 24 columns. Nine of them and the ellipsis take 19; a tenth would
// make 21, one more than the 20 allowed. "Captain " takes 8, leaving room for five wide ones.
INSTANTIATE_TEST_SUITE_P(
    Names, RankingName,
    ::testing::Values(NameCase{"Short", "Anna", "Anna"},
                      NameCase{"ExactlyTheColumn", std::string(20, 'a'), std::string(20, 'a')},
                      NameCase{"LongAscii", std::string(64, 'W'), std::string(19, 'W') + "…"},
                      NameCase{"TenWide", "ながいなまえのせんち", "ながいなまえのせんち"},
                      NameCase{"TwelveWide", "ながいなまえのせんちょう", "ながいなまえのせん…"},
                      NameCase{"Mixed", "Captain ながいなまえ号", "Captain ながいなま…"}),
    [](const auto& instance) { return std::string(instance.param.label); });

}  // namespace
