/*
 * Each frame finds the first living boss, reads its counter as hit points, and sizes and colours
 * the bar from them.
 */
#include "game/play/BossHealthBar.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/Tags.h"
#include "game/field/EnemyController.h"

namespace tovira {

void BossHealthBar::OnUpdate() {
    int hp = 0;
    int maxHp = 1;
    for (engine::SceneObject* o : GetScene().FindAllWithTag(Tags::Boss)) {
        auto* boss = o->GetComponent<EnemyController>();
        if (!boss || !boss->IsBoss() || boss->IsDead()) continue;
        if (ScoreManager* counter = boss->scoreManager.Get()) hp = counter->score;
        maxHp = GameConst::BossMaxHp[static_cast<std::size_t>(
            std::clamp(boss->BossId(), 0, GameConst::BossCount - 1))];
        break;
    }
    // `lastHp` is -1 before the first frame, so nothing flashes then; a drop to 0, killed or gone,
    // does not flash either.
    if (lastHp >= 0 && hp < lastHp && hp > 0) flashLeft = flashSeconds;
    lastHp = hp;
    // With 30 of 120 left the fraction is 0.25, and a `fullWidth` of 280 gives a fill 70 wide.
    fraction = std::clamp(static_cast<float>(hp) / static_cast<float>(std::max(maxHp, 1)), 0.0f, 1.0f);
    if (engine::RectTransform* f = fill.Get()) f->sizeDelta.x = fullWidth * fraction;
    flashLeft = std::max(0.0f, flashLeft - engine::Time::FrameTime());
    if (engine::Image* image = fillImage.Get()) image->color = flashLeft > 0.0f ? flashColour : colour;
}

}  // namespace tovira
