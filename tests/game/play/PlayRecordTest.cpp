/*
 * Checks that a recorded play survives being written as text and read back, that damaged text is
 * refused with a fitting reason, and that a record notices another game version or other tables.
 * Most of the work starts from one sample record, which is written to text, sometimes altered, and
 * parsed again. The damage cases search that text for the sample's own values, so the sample and
 * the searched strings have to change together. A refusal shows in two ways: an empty result and a
 * message in the error string.
 */
#include "game/play/PlayRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tovira::PlayInput;
using tovira::PlayRecord;
using Action = PlayInput::Action;

namespace {

PlayRecord Sample() {
    PlayRecord r;
    r.gameVersion = "0.1.0";
    r.tables = "0123456789abcdef";
    r.courseSeed = -7;
    // The largest unsigned 64-bit value: reading it through a signed or narrower type would change
    // it and fail the round trip.
    r.randomSeed = 18446744073709551615ull;
    r.ship = 2;
    r.heartItems = 1;
    r.superBombItems = 20;
    r.startDistance = 230.25f;
    r.ticks = 3600;
    r.score = 76;
    r.bosses = 1;
    // Two inputs share tick 1, and the last falls exactly on the final tick, so both limits count
    // as valid. In the text each tick is the gap from the input before: 1, 1, 40, 41, 3600 become
    // 1, 0, 39, 1, 3559, which is where "39U" and "3559R" below come from.
    r.inputs = {{1, Action::Left},
                {1, Action::Pause},
                {40, Action::Resume},
                {41, Action::SuperBomb},
                {3600, Action::Right}};
    return r;
}

TEST(PlayRecord, WritesAndReadsBackEveryField) {
    const PlayRecord r = Sample();
    std::string error;
    const auto back = PlayRecord::Parse(r.Write(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, r);
}

TEST(PlayRecord, TenMinutesOfBusyPlayFitIn32KilobytesAndTwoHoursAreRead) {
    PlayRecord r = Sample();
    r.inputs.clear();
    // A flick every tenth of a second, faster than a player keeps up for ten minutes.
    for (std::uint32_t t = 6; t <= 10 * 60 * 60; t += 6)
        r.inputs.push_back({t, t % 12 == 0 ? Action::Left : Action::Right});
    r.ticks = 10 * 60 * 60;
    EXPECT_LE(r.Write().size(), 32u * 1024u);

    // Just the length grows here; the inputs stay. Two hours are 432000 ticks, and the damage
    // cases refuse 432001.
    r.ticks = PlayRecord::MaxTicks;
    std::string error;
    EXPECT_TRUE(PlayRecord::Parse(r.Write(), error)) << error;
}

TEST(PlayRecord, EachKindOfDamageIsRefusedWithItsOwnReason) {
    const std::string good = Sample().Write();
    // Changes the first match in a fresh copy, so cases don't affect each other. If the text isn't
    // found, the check names it and replace then throws out_of_range, so a changed format can't
    // let a case pass undamaged.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "not a play record"},
        {"another kind of file", "{\"score\": 2147483647}\n", "not a play record"},
        {"a later format", replaced("tovira-play 1", "tovira-play 2"),
         "format version 2; this game reads version 1"},
        {"cut after the header", good.substr(0, good.find("seed")),
         "line 4: the record ends here, cut short"},
        {"cut in the inputs", good.substr(0, good.rfind("3559R")), "cut short"},
        {"no last line break", good.substr(0, good.size() - 1), "without a last line break"},
        {"a field missing", replaced("ship 2 1 20\n", ""), "line 5: \"ship\" expected"},
        {"a value too many", replaced("ticks 3600", "ticks 3600 1"), "\"ticks\" takes 1 value"},
        {"a seed past 32 bits", replaced("seed -7", "seed 4294967296"), "course's seed"},
        {"a ship that is none", replaced("ship 2", "ship 9"), "the ship is not one of 0 to 5"},
        {"negative items", replaced("ship 2 1 20", "ship 2 -1 20"), "the items"},
        {"a start not a number", replaced("start 230.25", "start nan"), "start distance"},
        {"a start far off", replaced("start 230.25", "start 1e9"), "start distance"},
        {"longer than two hours", replaced("ticks 3600", "ticks 432001"), "two hours"},
        {"an input after the end", replaced("ticks 3600", "ticks 3599"), "after the play's end"},
        {"an input at tick zero", replaced("1L", "0L"), "tick 0"},
        {"an unknown action", replaced("39U", "39X"), "is not ticks and one of L, R, B, P, U"},
        {"a tick that is not a number", replaced("39U", "3xU"), "does not start with a tick count"},
        {"more inputs than counted", replaced("inputs 5", "inputs 4"), "more inputs than the count says"},
        {"fewer inputs than counted", replaced("inputs 5", "inputs 6"), "cut short"},
        {"something after the inputs", good + "1L\n", "more after the last input"},
        {"a control byte", replaced("game 0.1.0", "game 0.1\t0"), "not printable ASCII"},
        {"a digest of the wrong length", replaced("0123456789abcdef", "0123"), "16 hexadecimal digits"},
        {"a line without end", replaced("game 0.1.0", "game 0.1.0" + std::string(5000, ' ')),
         "longer than 4096"},
        {"too large", std::string(PlayRecord::MaxBytes + 1, 'x'), "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(PlayRecord::Parse(c.text, error));
        // Each reason is a fragment of the message, so the wording around it may change freely.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PlayRecord, ARecordOfAnotherVersionOrOtherTablesNamesTheDifference) {
    const PlayRecord r = Sample();
    EXPECT_FALSE(r.Mismatch("0.1.0", "0123456789abcdef"));
    const auto version = r.Mismatch("0.2.0", "0123456789abcdef");
    ASSERT_TRUE(version);
    EXPECT_NE(version->find("version 0.1.0 of the game; this is version 0.2.0"), std::string::npos)
        << *version;
    // The version agrees here, so the message has to come from the tables alone.
    const auto tables = r.Mismatch("0.1.0", "fedcba9876543210");
    ASSERT_TRUE(tables);
    EXPECT_NE(tables->find("digest 0123456789abcdef; these are fedcba9876543210"), std::string::npos)
        << *tables;
}

TEST(PlayRecord, TheTablesDigestChangesWithAnyByteAndWithBytesMovedBetweenTables) {
    using Texts = std::vector<std::pair<std::string, std::string>>;
    const std::string base = PlayRecord::TablesDigest(Texts{{"course", "abc"}, {"items", "def"}});
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(base, PlayRecord::TablesDigest(Texts{{"course", "abc"}, {"items", "def"}}));
    EXPECT_NE(base, PlayRecord::TablesDigest(Texts{{"course", "abd"}, {"items", "def"}}));
    // Joined together, both sets of texts read "abcdef"; the digest must therefore also depend on
    // where one table ends and the next begins.
    EXPECT_NE(base, PlayRecord::TablesDigest(Texts{{"course", "ab"}, {"items", "cdef"}}));
}

}  // namespace
