#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"

namespace tovira {

/// Lays out the course ahead of the player's ship. Whenever the ship has travelled at least
/// one more unit, every track is filled up to `GameConst::CreateLength` ahead of it with
/// groups drawn by weighted lottery from the course generator (`engine::Random`), which this
/// component seeds with `GameData::RandomSeed` when it starts. It keeps no list of what it
/// placed: placed objects remove themselves.
class RouteManager : public engine::Component {
public:
    /// The slots of `buildTemplates`.
    enum class PrefabNo : int {
        ENEMY1 = 0,
        ENEMY2 = 1,
        ENEMY3 = 2,
        TREASURE = 3,
        ROCK1 = 4,
        ROCK2 = 5,
        ROCK3 = 6,
        ENEMY4 = 7,
        CANNON = 8,
        BARREL = 9,
    };
    static constexpr int PrefabCount = 10;
    /// "ROCK1" for `PrefabNo::ROCK1`; placed objects are named after their slot.
    static std::string_view PrefabName(PrefabNo no);
    static std::optional<PrefabNo> PrefabFromName(std::string_view name);

    /// One object of a group. x is drawn in [`xposLeft`, `xposRight`] lane units (−1 left,
    /// 0 middle, +1 right) and multiplied by `GameConst::RouteXPitch`.
    struct RoutePiece {
        PrefabNo templateNo = PrefabNo::ROCK1;
        float xposLeft = 0.0f;
        float xposRight = 0.0f;
    };

    struct LotteryGroup {
        std::string name;
        std::vector<RoutePiece> routePieces;
    };

    /// One weighted candidate of a track.
    struct RouteObject {
        /// Takes part once the distance travelled is at least this.
        float triggerDistance = 0.0f;
        std::string name;
        /// Lottery weight; 0 never takes part.
        float rate = 0.0f;
        bool randomRollY = false;
        /// Distance to the track's next group; drawn in [short, long] unless long is 0.
        float pitchShort = 0.0f;
        float pitchLong = 0.0f;
        /// After a draw, out of the lottery for this much further travel.
        float lotteryDistance = 0.0f;
        /// The distance from which the candidate may be drawn; every draw moves it on.
        float firstLotteryPos = 0.0f;
        /// One is drawn, all with equal chance.
        std::vector<LotteryGroup> lotteryGroups;
    };

    /// One layout track; tracks are independent of each other.
    struct RouteParameter {
        /// Widen the pitch near the start of the course.
        bool isBuildGap = false;
        std::vector<RouteObject> routeObject;
        /// Local z of the track's next group.
        float nextCreatePos = 0.0f;
    };

    /// What a course table may say; beyond these no playable course can come of it.
    static constexpr float MinPitch = 1.0f;
    static constexpr float MaxPitch = 1000.0f;
    static constexpr float MaxRate = 1e6f;
    static constexpr float MaxDistance = 1e6f;
    static constexpr float MinNextCreatePos = -1000.0f;
    static constexpr float MaxLane = 10.0f;
    /// Pieces of one group, and of all the groups of one track: every piece placed is looked at
    /// by the trigger dispatch on every frame it stands on the course.
    static constexpr std::size_t MaxPiecesPerGroup = 16;
    static constexpr std::size_t MaxPiecesPerTrack = 1000;
    /// Groups one track places in one frame at most; a track further behind catches up over
    /// the next frames, whatever the tables say.
    static constexpr int MaxGroupsPerFilling = 64;

    std::array<engine::Template, PrefabCount> buildTemplates;
    std::vector<RouteParameter> routeParameters;
    /// Placed objects are created under it, their positions local to it.
    engine::Ref<engine::SceneObject> buildParent;
    /// Carries the ship's forward travel: its local z is the distance travelled.
    engine::Ref<engine::SceneObject> player;
    /// Groups drawn so far in this play, over all tracks.
    std::int32_t BuildCount = 0;
    /// Distance travelled at the last filling.
    float playerLastPos = -1.0f;

    engine::Template& BuildTemplate(PrefabNo no) { return buildTemplates[static_cast<std::size_t>(no)]; }

    /// Lays the tracks out as if the ship had already travelled `distance` (a debug start
    /// further along the course): every track starts as far beyond `distance` as it starts
    /// beyond 0, and a candidate that waits between draws (`lotteryDistance`) is counted as
    /// drawn as soon as it was eligible, every `lotteryDistance`, for as long as what it placed
    /// would already lie behind `distance`. Returns the bosses (`ENEMY4` pieces) so passed,
    /// that is the stages already played. Call before the first filling.
    int StartFrom(float distance);
    /// Whether a group of `candidate` places the boss.
    static bool PlacesBoss(const RouteObject& candidate);

    /// Fills `routeParameter` up to `needCreatePos`, with at most `MaxGroupsPerFilling`
    /// groups (the rest waits for the next frame). False when the track had no eligible
    /// candidate: its position then stays where it stopped until the next filling.
    bool CreateRoute(float needCreatePos, RouteParameter& routeParameter);

    /// Reads a course table ("course" reads data/course.json): {"tracks": [track, …]}, each
    /// track a `RouteParameter` with an optional "name", its fields under their own names,
    /// `templateNo` written as a slot name ("ROCK1"). A table that cannot be read, or that
    /// breaks a course limit (`Validate`), is refused with one error and gives nothing.
    static std::optional<std::vector<RouteParameter>> LoadTable(const std::string& name);
    /// As `LoadTable`, from text; `fileName` names it in the error.
    static std::optional<std::vector<RouteParameter>> ParseTable(const std::string& text,
                                                                 const std::string& fileName);
    /// The first limit the tracks break, as "track 1 "walls", candidate 0 "gap": …", or
    /// nothing. There must be a track; every number must be finite and within the limits
    /// above; a candidate that can be drawn needs a group and a pitch of at least `MinPitch`
    /// (a smaller one would never let its track reach the target), rates may not be negative, and every
    /// track needs a candidate that stays eligible from distance 0 on (rate above 0,
    /// lotteryDistance, triggerDistance and firstLotteryPos at most 0), so that no filling can
    /// run out of candidates. `trackNames` may be shorter than `tracks`.
    /// Enemy ships and the boss also have limits of their own (see `CheckShips`).
    static std::optional<std::string> Validate(const std::vector<RouteParameter>& tracks,
                                               const std::vector<std::string>& trackNames = {});
    /// The first limit a candidate's ships break, naming the group: ships are never turned at
    /// random (they would sail off their lane), and a group holds at most one boss, in the
    /// middle, from a candidate that waits at least `GameConst::CreateLength` between draws.
    static std::optional<std::string> CheckShips(const RouteObject& candidate);
    /// The first piece that a candidate which can be drawn places from an empty slot of
    /// `templates`, as "track 4, candidate 2 "boss 1": places ENEMY4, …", or nothing.
    static std::optional<std::string> CheckTemplates(
        const std::vector<RouteParameter>& tracks,
        const std::array<engine::Template, PrefabCount>& templates);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    // One lottery draw among the candidates eligible at distance `z`; null when none is.
    RouteObject* DrawCandidate(RouteParameter& routeParameter, float z);
    void PlaceGroup(const RouteObject& candidate, const LotteryGroup& group, float pos);

    float z_ = 0.0f;                   // distance travelled, the same throughout one filling
    bool behind_ = false;              // a track stopped at its frame's limit: fill again next frame
    std::vector<bool> reportedEmpty_;  // per track: its stall has been logged
};

void from_json(const nlohmann::json& j, RouteManager::RoutePiece& piece);
void from_json(const nlohmann::json& j, RouteManager::LotteryGroup& group);
void from_json(const nlohmann::json& j, RouteManager::RouteObject& candidate);
void from_json(const nlohmann::json& j, RouteManager::RouteParameter& track);

}  // namespace tovira
