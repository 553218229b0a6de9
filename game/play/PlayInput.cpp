#include "game/play/PlayInput.h"

namespace tovira {

void PlayInput::Push(Action action) {
    if (!replaying_) pending_.push_back(action);
}

std::span<const PlayInput::Action> PlayInput::BeginTick() {
    ++tick_;
    now_.clear();
    if (replaying_) {
        while (replayNext_ < replay_.size() && replay_[replayNext_].tick <= tick_)
            now_.push_back(replay_[replayNext_++].action);
    } else {
        now_.swap(pending_);
    }
    for (Action a : now_) taken_.push_back({tick_, a});
    return now_;
}

void PlayInput::Replay(std::vector<Taken> record) {
    replay_ = std::move(record);
    replayNext_ = 0;
    replaying_ = true;
    pending_.clear();
}

}  // namespace tovira
