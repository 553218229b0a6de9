/*
 * Checks how PlayVerifier judges a record, using the real game, paths where no program exists, and
 * small shell programs that misbehave or print a fixed summary. Each verifier gets a map from game
 * version to program, and limits for the run. Verify first reads the record's header and looks up
 * its version, and only then starts a program, whose output decides the verdict. A verified
 * verdict carries score and boss; a refused one carries a reason in words and a Refusal kind, and
 * the tests check both. Most records come from one header builder, whole or damaged on purpose.
 */
#include "server/PlayVerifier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/server/VerifierPrograms.h"

using tovira::server::PlayVerifier;
using tovira::server::test::HostileProgram;
using tovira::server::test::RealGameLimits;

namespace {

// A record the game itself refuses or replays: the real program, as the server runs it.
constexpr const char* Game = TOVIRA_PROGRAM;

// Builds a record with all its header lines and no inputs. Later tests cut or replace exact pieces
// of this text, such as "seed 1 1" and "ticks 60", so a change here must be carried over to them.
// Programs that ignore the record accept its zero digest; the real game does not.
std::string Header(const std::string& version) {
    return "tovira-play 1\ngame " + version +
           "\ntables 0000000000000000\nseed 1 1\nship 0 0 0\nstart 0\nticks 60\n"
           "shown 0 0\ninputs 0\n";
}

TEST(PlayVerifier, ARealRecordReplaysToItsScoreAndDamageIsRefusedWithTheGamesReason) {
    const std::string version = "0.1.0";
    PlayVerifier verifier({{version, Game}}, RealGameLimits());
    // The game of this build replays a record of this build's tables; a digest of zeros is not
    // theirs, so the game refuses it, and says why.
    const PlayVerifier::Verdict other = verifier.Verify(Header(version));
    EXPECT_FALSE(other.verified);
    EXPECT_NE(other.reason.find("other designer tables"), std::string::npos) << other.reason;
    EXPECT_EQ(other.refusal, PlayVerifier::Refusal::Tables);
    EXPECT_EQ(other.reason.find("play.tovira"), std::string::npos) << "no scratch path: " << other.reason;

    // Forty characters end inside the tables line: 14 for the first line, 11 for the game line,
    // then "tables " and eight of the sixteen zeros. The version is still readable, but the record
    // is incomplete.
    const PlayVerifier::Verdict cut = verifier.Verify(Header(version).substr(0, 40));
    EXPECT_FALSE(cut.verified);
    EXPECT_NE(cut.reason.find("cut short"), std::string::npos) << cut.reason;
    EXPECT_EQ(cut.refusal, PlayVerifier::Refusal::Unparsable);

    // A play of the bot, recorded by the game, verifies to the score the game showed.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("tovira-verify-test-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs at the same time out of each other's files.
    std::filesystem::create_directories(work);
    const std::string command = std::string(Game) +
                                " --headless --scene play --bot --seed 3 --seconds 90 --data-dir " +
                                (work / "data").string() + " --record " + (work / "play.tovira").string() +
                                " --summary-json " + (work / "summary.json").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(work / "play.tovira");
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function instead of a string.
    const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes what stands between "shown " and the end of that line, so "shown 120 1" gives "120 1",
    // the same form as the score and boss joined below.
    const std::string shown = record.substr(
        record.find("shown ") + 6, record.find('\n', record.find("shown ")) - record.find("shown ") - 6);
    const PlayVerifier::Verdict real = verifier.Verify(record);
    ASSERT_TRUE(real.verified) << real.reason;
    EXPECT_EQ(std::to_string(real.score) + " " + std::to_string(real.boss), shown);
    // Without this, a replay that gave zeros for a play that scored nothing would pass the
    // comparison above.
    EXPECT_GT(real.score, 0);
    std::filesystem::remove_all(work);
}

// Neither path exists, so a verifier that tried to run a program first would give another reason
// than the ones expected here.
TEST(PlayVerifier, UnknownVersionsAndGarbageAreRefusedBeforeAnythingRuns) {
    PlayVerifier verifier({{"0.1.0", "/nonexistent/tovira-0.1.0"}, {"0.2.0", "/nonexistent/tovira-0.2.0"}},
                          {});
    const PlayVerifier::Verdict unknown = verifier.Verify(Header("9.9.9"));
    EXPECT_FALSE(unknown.verified);
    // The message lists every version in the map, so a player can see which game would be
    // accepted.
    EXPECT_EQ(unknown.reason, "the record is of game version 9.9.9; this server verifies 0.1.0, 0.2.0");
    EXPECT_EQ(unknown.refusal, PlayVerifier::Refusal::Version);
    for (const std::string& garbage : {std::string(), std::string("{\"score\": 2147483647}"),
                                       std::string(100000, '\xff'), std::string("tovira-play 1\n")}) {
        const PlayVerifier::Verdict v = verifier.Verify(garbage);
        EXPECT_FALSE(v.verified);
        EXPECT_NE(v.reason.find("does not parse"), std::string::npos) << v.reason;
        EXPECT_EQ(v.refusal, PlayVerifier::Refusal::Unparsable);
    }
}

TEST(PlayVerifier, TheHeaderGivesTheSeedAndLengthOnlyWhenItsLinesAreThere) {
    const auto header = PlayVerifier::ReadHeader(Header("0.1.0"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, "0.1.0");
    EXPECT_EQ(header->courseSeed, 1);
    EXPECT_EQ(header->randomSeed, 1);
    EXPECT_EQ(header->ticks, 60);
    const std::string good = Header("0.1.0");
    // Damages one piece of a fresh copy, so the cases do not add up. The piece must occur in the
    // header: otherwise find gives npos and replace throws std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The cases cover missing lines, a wrong key, words and a negative number where a seed
    // belongs, a missing second seed, a tick count of fourteen digits, and an overlong line. Each
    // must give an empty result, not a header with some fields filled in.
    for (const std::string& damaged :
         {good.substr(0, good.find("ticks")), with("seed 1 1", "seed x 1"), with("seed 1 1", "seed -1 1"),
          with("ticks 60", "ticks 99999999999999"), with("ticks 60", "ticks"), with("seed 1 1", "sead 1 1"),
          with("seed 1 1", "seed 1"), with("seed 1 1", "seed 1 x"), with("ship 0 0 0", std::string(300, '0')),
          std::string("garbage\n")}) {
        EXPECT_FALSE(PlayVerifier::ReadHeader(damaged)) << damaged;
    }
}

TEST(PlayVerifier, AReplayThatNeverEndsWritesWithoutEndOrAllocatesWithoutLimitIsStoppedWithinItsLimits) {
    struct Case {
        const char* name;
        const char* body;
        const char* reason;
        // The spinner's wall time is far past its processor second, even on a busy machine.
        double wallSeconds = 3;
    };
    // Each body is meant to meet one limit first. The spinner gets 60 s of wall time so that its
    // one processor second runs out before; the sleeper uses hardly any processor time, so only
    // the wall clock stops it. With exec the shell is replaced by the command, leaving one process
    // to stop. The last two end normally, and a clean exit without a numeric score must still be
    // refused.
    const Case cases[] = {
        {"spins", "while :; do :; done", "processor time", 60},
        {"sleeps", "exec sleep 60", "did not end within 3 s"},
        {"writes without end", "exec yes", "more than its output limit"},
        // A gigabyte asked for under a limit of 64 MiB: refused, not granted.
        {"allocates", "exec python3 -c 'x = bytearray(1 << 30)'", "MemoryError"},
        {"says nothing", "exit 0", "gave no summary"},
        {"claims a score in garbage", "echo '{\"score\": \"lots\"}'", "gave no summary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayVerifier::Limits limits;
        limits.cpuSeconds = 1;
        limits.wallSeconds = c.wallSeconds;
        limits.memoryBytes = 64u << 20;
        limits.outputBytes = 4096;
        HostileProgram program(c.body);
        PlayVerifier verifier({{"0.1.0", program.Path()}}, limits);
        const auto start = std::chrono::steady_clock::now();
        const PlayVerifier::Verdict v = verifier.Verify(Header("0.1.0"));
        // Five seconds are allowed for starting and stopping the program: 8 s in all for the
        // default case, 65 s for the spinner.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::duration<double>(c.wallSeconds + 5));
        EXPECT_FALSE(v.verified);
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << v.reason;
        // The record itself is good here, so the failure counts as Rejected, not Unparsable.
        EXPECT_EQ(v.refusal, PlayVerifier::Refusal::Rejected);
    }
}

// The record claims "shown 0 0", so 175 and 2 can only come from the program's output. The
// summary's key is "bosses", the verdict's field boss, and the unused "coins" does no harm.
TEST(PlayVerifier, TheScoreAndBossesComeFromTheReplaysSummary) {
    HostileProgram program("echo '{\"score\": 175, \"bosses\": 2, \"coins\": 9}'");
    PlayVerifier verifier({{"0.1.0", program.Path()}}, {});
    const PlayVerifier::Verdict v = verifier.Verify(Header("0.1.0"));
    ASSERT_TRUE(v.verified) << v.reason;
    EXPECT_EQ(v.score, 175);
    EXPECT_EQ(v.boss, 2);
}

}  // namespace
