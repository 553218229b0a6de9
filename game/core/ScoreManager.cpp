/*
 * Keeps a number and lays its digits out from right to left; the changing calls end in
 * `UpdateNumber`, which sets sprites, colour and positions together. Writing `score` directly
 * leaves the display stale.
 */
#include "game/core/ScoreManager.h"

#include "engine/scene/SceneObject.h"

namespace tovira {

void ScoreManager::SetScore(int value) {
    score = value;
    UpdateNumber();
}

int ScoreManager::AddScore() {
    score += 1;
    UpdateNumber();
    return score;
}

int ScoreManager::SubScore() {
    if (score > 0) {
        score -= 1;
        UpdateNumber();
    }
    return score;
}

void ScoreManager::UpdateNumber() {
    const engine::Color fallback = engine::colors::White;
    auto colorAt = [&](std::size_t i) { return i < statusColor.size() ? statusColor[i] : fallback; };
    const engine::Color c = score == 1 ? colorAt(1) : colorAt(0);
    // Digits of a negative value are drawn from its magnitude rather than as invalid digits.
    std::int64_t v = score < 0 ? -static_cast<std::int64_t>(score) : score;
    int shown = 0;
    float offset = 0.0f;
    // Starts true so that 0 still shows one digit.
    bool more = true;
    for (auto& ref : scoreList) {
        NumberUI* place = ref.Get();
        if (place) {
            if (more) {
                place->SetNumber(static_cast<int>(v % 10), c);
                place->Owner().SetActive(true);
                place->GetTransform().SetLocalPosition({offset, 0.0f, 0.0f});
            } else {
                place->Owner().SetActive(false);
            }
        }
        if (more) {
            ++shown;
            v /= 10;
            offset -= 2.0f * xpitch;
        }
        more = more && v != 0;
    }
    // Moves the row right by half its width: 123 has digits at 0, -0.96 and -1.92, and a shift of
    // 0.96 centres them.
    GetTransform().SetLocalPosition({xpitch * static_cast<float>(shown) - xpitch, 0.0f, 0.0f});
}

}  // namespace tovira
