// Every test starts as a fresh program does, whatever ran before it in the same process (the
// suites run shuffled in one process too): the engine's clock, input and preferences, the data
// folder from the settings, services that keep nothing, and the game's run state.
#include <gtest/gtest.h>
#include <csignal>

#include "content/kit/RunState.h"
#include "engine/input/Input.h"
#include "engine/render/Environment.h"
#include "engine/resources/Resources.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/play/VerifiedPlays.h"
#include "services/core/InMemoryServices.h"

namespace {

class FreshRunState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Environment::Reset();
        engine::Resources::SetDataDir(std::nullopt);
        engine::Preferences::UseMemory();
        tovira::services::UseInMemoryServices();
        tovira::content::ResetRunState();
        // Started by the program, not by a run: what a test started goes with it.
        tovira::VerifiedPlays::Reset();
    }
};

// Appended before main() runs the tests; GoogleTest owns (and deletes) the listener.
[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRunState);
    // As tovira-server does: the suites run servers and their clients in this process, and a
    // peer that closes a connection first (a refused oversized body) must not end the run.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

}  // namespace
