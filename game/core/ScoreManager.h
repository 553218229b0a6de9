#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/NumberUI.h"

namespace tovira {

/// A row of digit sprites centred over its owner, showing hit points (of the ship, rocks,
/// enemy ships and bosses). Index 0 of `scoreList` is the ones digit.
class ScoreManager : public engine::Component {
public:
    std::vector<engine::Ref<NumberUI>> scoreList;
    /// Half the distance between two digits.
    float xpitch = 0.48f;
    /// Entry 1 is used when the value is exactly 1, entry 0 otherwise.
    std::vector<engine::Color> statusColor{engine::colors::White, engine::colors::Red};
    std::int32_t score = 0;

    void SetScore(int value);
    int AddScore();
    /// Lowers by 1 unless already 0 (then nothing is redrawn).
    int SubScore();
    void UpdateNumber();
};

}  // namespace tovira
