/*
 * Keeps the course filled ahead of the player with groups of objects drawn by weight from tables,
 * and reads and checks those tables. On an update CreateRoute extends each track: it picks a
 * candidate with DrawCandidate, places one of its groups with PlaceGroup and moves the track's
 * position on by a pitch. The tables double as run-time state, since nextCreatePos and
 * firstLotteryPos change as the course grows. LoadTable and ParseTable convert the JSON and pass
 * it through Validate, whose limits the filling loop needs to advance and to find a candidate.
 * CheckTemplates is a separate step that needs the play's templates.
 */
#include "game/field/RouteManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/random/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/Utility.h"
#include "game/field/CourseObject.h"
#include "game/field/RockController.h"

namespace tovira {
namespace {

// Indexed by the number of PrefabNo, so the order must follow that enum; PrefabName and
// PrefabFromName both depend on it, and with them table names, error texts and the names of placed
// objects.
constexpr std::array<std::string_view, RouteManager::PrefabCount> PrefabNames{
    "ENEMY1", "ENEMY2", "ENEMY3", "TREASURE", "ROCK1", "ROCK2", "ROCK3", "ENEMY4", "CANNON", "BARREL"};

std::string Quoted(std::string_view s) { return "\"" + engine::Resources::Excerpt(s, 40) + "\""; }

// Stream output keeps six significant digits and drops trailing zeros, so a float 0.1 widened to
// double prints as 0.1 where std::to_string would give 0.100000.
std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A number of the table within [lo, hi], read as a double: a value beyond a float's range
// would become infinite (or undefined) if it were cast first. The error advises `advisedLo`
// when values down to `lo` pass only to be refused later with a message of their own.
float ReadNumber(const nlohmann::json& j, const char* key, double lo, double hi,
                 std::optional<float> fallback, std::optional<double> advisedLo = std::nullopt) {
    const auto it = j.find(key);
    if (it == j.end()) {
        if (fallback) return *fallback;
        return j.at(key).get<float>();  // throws "key not found" with the path
    }
    if (!it->is_number())
        throw nlohmann::json::type_error::create(
            302, std::string("type must be number, but is ") + it->type_name(), &*it);
    const double v = it->get<double>();
    // Written as a negated test so that a NaN, which fails both comparisons, is refused as well.
    if (!(v >= lo && v <= hi))
        throw nlohmann::json::other_error::create(
            501, Number(v) + " is out of range; use " + Number(advisedLo.value_or(lo)) + " to " + Number(hi),
            &*it);
    return static_cast<float>(v);
}

bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

std::string_view RouteManager::PrefabName(PrefabNo no) {
    const auto i = static_cast<std::size_t>(no);
    return i < PrefabNames.size() ? PrefabNames[i] : std::string_view("?");
}

std::optional<RouteManager::PrefabNo> RouteManager::PrefabFromName(std::string_view name) {
    for (std::size_t i = 0; i < PrefabNames.size(); ++i)
        if (PrefabNames[i] == name) return static_cast<PrefabNo>(i);
    return std::nullopt;
}

void RouteManager::OnStart() {
    // The draws for candidates, groups, lanes, blur and pitch take numbers from this generator in
    // sequence, so adding, removing or reordering one changes the course that a given seed yields.
    engine::Random::InitState(static_cast<std::uint32_t>(GameData::RandomSeed));
    reportedEmpty_.assign(routeParameters.size(), false);
}

void RouteManager::OnUpdate() {
    engine::SceneObject* carrier = player.Get();
    if (!carrier) return;
    const float z = carrier->GetTransform().LocalPosition().z;
    // Fills again after a whole unit of progress: with playerLastPos 12 the next filling comes at
    // z 13 or later. behind_ overrides this, so a filling cut short by the group cap goes on in
    // the next update.
    if (z < playerLastPos + 1.0f && !behind_) return;
    behind_ = false;
    // Keeps the furthest position, so moving back and forth over the same stretch triggers no
    // further fillings.
    playerLastPos = std::max(playerLastPos, z);
    z_ = z;
    if (reportedEmpty_.size() < routeParameters.size()) reportedEmpty_.resize(routeParameters.size(), false);
    for (std::size_t i = 0; i < routeParameters.size(); ++i) {
        // CreateRoute stands first in the condition so that a track already reported is still
        // tried and can resume; the flag silences repeats of the message, not the filling.
        if (CreateRoute(z + GameConst::CreateLength, routeParameters[i]) || reportedEmpty_[i]) continue;
        reportedEmpty_[i] = true;
        engine::Log::Error(
            "RouteManager: track " + std::to_string(i) + " has no eligible candidate at distance " +
            std::to_string(z) +
            "; it stops filling until one is. Give the track a candidate that is always eligible "
            "(rate above 0, lotteryDistance 0)");
    }
}

bool RouteManager::PlacesBoss(const RouteObject& candidate) {
    for (const LotteryGroup& group : candidate.lotteryGroups)
        for (const RoutePiece& piece : group.routePieces)
            if (piece.templateNo == PrefabNo::ENEMY4) return true;
    return false;
}

// Moves the tables to a play that begins at distance, and returns how many draws of boss
// candidates were skipped on the way. It adds to nextCreatePos and rewrites firstLotteryPos, so a
// second call would shift the tracks again.
int RouteManager::StartFrom(float distance) {
    if (!(distance > 0.0f)) return 0;
    int bosses = 0;
    for (RouteParameter& track : routeParameters) {
        track.nextCreatePos += distance;
        for (RouteObject& candidate : track.routeObject) {
            // A candidate with lotteryDistance 0 has no rhythm to carry forward and keeps its
            // firstLotteryPos.
            if (candidate.rate <= 0.0f || candidate.lotteryDistance <= 0.0f) continue;
            // Draws at `drawn`, each placing about `CreateLength` ahead, while that is behind.
            float drawn = std::max(candidate.triggerDistance, candidate.firstLotteryPos);
            int draws = 0;
            // Replays the draws that lie behind the start. If distance minus CreateLength is 450,
            // the first draw is at 100 and lotteryDistance is 200, the draws at 100 and 300 are
            // counted and firstLotteryPos becomes 500. The cap ends the loop when the steps are
            // tiny or too small to change a large float.
            while (drawn + GameConst::CreateLength <= distance && draws < 100000) {
                drawn += candidate.lotteryDistance;
                ++draws;
            }
            if (draws == 0) continue;
            candidate.firstLotteryPos = drawn;
            // A skipped draw counts as one boss if any group of the candidate holds one, whichever
            // group would have been drawn.
            if (PlacesBoss(candidate)) bosses += draws;
        }
    }
    return bosses;
}

// Appends groups to the track from nextCreatePos until needCreatePos is reached. False means that
// no candidate was eligible; a stop at the group cap still returns true, since behind_ asks for
// another filling.
bool RouteManager::CreateRoute(float needCreatePos, RouteParameter& routeParameter) {
    float pos = routeParameter.nextCreatePos;
    bool filled = true;
    for (int groups = 0; pos < needCreatePos; ++groups) {
        if (groups == MaxGroupsPerFilling) {
            behind_ = true;
            break;
        }
        // Eligibility is judged at the player's distance z_, not at pos, so a waiting candidate
        // does not become eligible merely because pos has moved ahead during this filling.
        RouteObject* chosen = DrawCandidate(routeParameter, z_);
        if (!chosen) {
            filled = false;
            break;
        }
        const auto g = engine::Random::Range(0, static_cast<int>(chosen->lotteryGroups.size()));
        BuildCount += 1;
        if (!chosen->lotteryGroups.empty())
            PlaceGroup(*chosen, chosen->lotteryGroups[static_cast<std::size_t>(g)], pos);

        float gapFactor = 1.0f;
        // The widening depends on z_; the lower bound of 1 keeps the factor from cutting the pitch
        // short.
        if (routeParameter.isBuildGap)
            gapFactor = std::max(1.0f, GameConst::ObjectCreateGap - GameConst::ObjectCreateGapRate * z_);
        float pitch = chosen->pitchShort;
        // A pitchLong of 0 means a fixed pitch. Otherwise pitches of 8 and 12 with a gap factor of
        // 1.5 move pos on by 12 to 18.
        if (chosen->pitchLong != 0.0f) pitch = engine::Random::Range(chosen->pitchShort, chosen->pitchLong);
        pos += gapFactor * pitch;
        // Reuses firstLotteryPos as the next permitted distance: drawn at z_ 350 with
        // lotteryDistance 200, the candidate waits until 550. Because z_ is fixed during a
        // filling, such a candidate is not drawn twice in the same one.
        chosen->firstLotteryPos = z_ + chosen->lotteryDistance;
    }
    // Stored after an early stop too, so an interrupted track continues where it left off.
    routeParameter.nextCreatePos = pos;
    return filled;
}

RouteManager::RouteObject* RouteManager::DrawCandidate(RouteParameter& routeParameter, float z) {
    std::vector<RouteObject*> eligible;
    float total = 0.0f;
    for (RouteObject& candidate : routeParameter.routeObject) {
        // A rate of 0 must stay out: as the first candidate it would be picked by a draw of
        // exactly 0.
        if (candidate.triggerDistance <= z && candidate.firstLotteryPos <= z && candidate.rate != 0.0f) {
            eligible.push_back(&candidate);
            total += candidate.rate;
        }
    }
    if (eligible.empty()) return nullptr;
    float r = engine::Random::Range(0.0f, total);
    // With rates 50, 30 and 20 a draw of 65 goes to 15, then -15, and takes the second candidate.
    for (RouteObject* candidate : eligible) {
        r -= candidate->rate;
        if (r <= 0.0f) return candidate;
    }
    // Rounding left r above 0 after the last rate (a draw at the very top): the last one takes
    // it. Drawing again could go on for ever on a total that is not finite.
    return eligible.back();
}

void RouteManager::PlaceGroup(const RouteObject& candidate, const LotteryGroup& group, float pos) {
    engine::Scene& scene = GetScene();
    engine::SceneObject* parentObject = buildParent.Get();
    engine::Transform* parent = parentObject ? &parentObject->GetTransform() : nullptr;
    float blur = 0.0f;
    for (const RoutePiece& piece : group.routePieces) {
        const auto slot = static_cast<std::size_t>(piece.templateNo);
        // A slot number beyond the template list is skipped without a message; the rest of the
        // group is still placed.
        if (slot >= buildTemplates.size()) continue;
        engine::SceneObject& copy = scene.CreateCopy(buildTemplates[slot], parent);
        copy.SetName(std::string(PrefabName(piece.templateNo)) + "-" + std::to_string(BuildCount));
        const float x = engine::Random::Range(piece.xposLeft, piece.xposRight);
        // Drawn here but used for the following piece, so the first piece of a group stands
        // exactly at pos and each later one within RouteZBlur of it.
        const float nextBlur = engine::Random::Range(-GameConst::RouteZBlur, GameConst::RouteZBlur);
        copy.GetTransform().SetLocalPosition({x * GameConst::RouteXPitch, 0.0f, pos + blur});
        copy.AddComponent<CourseObject>();
        ++PlayStats::placed;
        if (candidate.randomRollY) {
            const float angle = Utility::Random(0.0f, 180.0f);
            // A rock that has a roll object is turned by that part alone, which leaves whatever
            // lies outside it unturned; other copies turn as a whole.
            engine::SceneObject* turned = &copy;
            if (auto* rock = copy.GetComponent<RockController>())
                if (engine::SceneObject* roll = rock->GetRollObject()) turned = roll;
            turned->GetTransform().Rotate({0.0f, angle, 0.0f});
        }
        blur = nextBlur;
    }
}

// --- tables -------------------------------------------------------------------------------

void from_json(const nlohmann::json& j, RouteManager::RoutePiece& piece) {
    // The from_json overloads are found by argument-dependent lookup when get_to meets these
    // types, so they must stay in this namespace, outside the unnamed one.
    engine::Resources::RefuseUnknownKeys(j, {"templateNo", "xposLeft", "xposRight"});
    const auto& slot = j.at("templateNo");
    const auto no = RouteManager::PrefabFromName(slot.get<std::string>());
    if (!no) {
        std::string names;
        for (int i = 0; i < RouteManager::PrefabCount; ++i)
            names += (i ? ", " : "") +
                     std::string(RouteManager::PrefabName(static_cast<RouteManager::PrefabNo>(i)));
        throw nlohmann::json::other_error::create(
            501, "unknown template slot " + Quoted(slot.get<std::string>()) + "; use one of " + names, &slot);
    }
    piece.templateNo = *no;
    piece.xposLeft = ReadNumber(j, "xposLeft", -RouteManager::MaxLane, RouteManager::MaxLane, std::nullopt);
    piece.xposRight = ReadNumber(j, "xposRight", -RouteManager::MaxLane, RouteManager::MaxLane, std::nullopt);
}

void from_json(const nlohmann::json& j, RouteManager::LotteryGroup& group) {
    engine::Resources::RefuseUnknownKeys(j, {"name", "routePieces"});
    group.name = j.value("name", std::string());
    j.at("routePieces").get_to(group.routePieces);
}

void from_json(const nlohmann::json& j, RouteManager::RouteObject& candidate) {
    constexpr double Far = RouteManager::MaxDistance;
    engine::Resources::RefuseUnknownKeys(
        j, {"name", "rate", "randomRollY", "triggerDistance", "pitchShort", "pitchLong", "lotteryDistance",
            "firstLotteryPos", "lotteryGroups"});
    candidate.triggerDistance = ReadNumber(j, "triggerDistance", -Far, Far, 0.0f);
    candidate.name = j.value("name", std::string());
    // A negative rate passes here so that the check can say what to write instead.
    // A negative rate passes here to be refused with its candidate named.
    candidate.rate = ReadNumber(j, "rate", -RouteManager::MaxRate, RouteManager::MaxRate, std::nullopt, 0.0);
    candidate.randomRollY = j.value("randomRollY", false);
    // 0 passes at this stage. Validate asks for MinPitch, but just for candidates with a rate
    // above 0, so a row left out by rate 0 may keep a pitch of 0.
    candidate.pitchShort = ReadNumber(j, "pitchShort", 0.0, RouteManager::MaxPitch, std::nullopt);
    candidate.pitchLong = ReadNumber(j, "pitchLong", 0.0, RouteManager::MaxPitch, 0.0f);
    candidate.lotteryDistance = ReadNumber(j, "lotteryDistance", 0.0, Far, 0.0f);
    candidate.firstLotteryPos = ReadNumber(j, "firstLotteryPos", -Far, Far, 0.0f);
    j.at("lotteryGroups").get_to(candidate.lotteryGroups);
}

void from_json(const nlohmann::json& j, RouteManager::RouteParameter& track) {
    // name is accepted but not stored in the track; ParseTable collects it separately for the
    // error texts.
    engine::Resources::RefuseUnknownKeys(j, {"name", "isBuildGap", "routeObject", "nextCreatePos"});
    track.isBuildGap = j.value("isBuildGap", false);
    j.at("routeObject").get_to(track.routeObject);
    track.nextCreatePos =
        ReadNumber(j, "nextCreatePos", RouteManager::MinNextCreatePos, RouteManager::MaxDistance, 0.0f);
}

// Returns the first fault found, or nothing when the tables pass. Limits on sizes and ranges hold
// for all candidates, even those with rate 0; the rules about being drawn come after those rows
// have been passed over.
std::optional<std::string> RouteManager::Validate(const std::vector<RouteParameter>& tracks,
                                                  const std::vector<std::string>& trackNames) {
    if (tracks.empty()) return std::string("has no tracks; a course needs at least one");
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const std::string track =
            "track " + std::to_string(t) + " " + Quoted(t < trackNames.size() ? trackNames[t] : "");
        if (!Within(tracks[t].nextCreatePos, MinNextCreatePos, MaxDistance))
            return track + ": nextCreatePos " + Number(tracks[t].nextCreatePos) + " is out of range; use " +
                   Number(MinNextCreatePos) + " to " + Number(MaxDistance);
        const auto& candidates = tracks[t].routeObject;
        std::size_t trackPieces = 0;
        for (const RouteObject& candidate : candidates)
            for (const LotteryGroup& group : candidate.lotteryGroups) {
                trackPieces += group.routePieces.size();
                if (group.routePieces.size() > MaxPiecesPerGroup)
                    return track + ", candidate " + Quoted(candidate.name) + ", group " + Quoted(group.name) +
                           ": " + std::to_string(group.routePieces.size()) +
                           " pieces; a group holds at most " + std::to_string(MaxPiecesPerGroup);
            }
        if (trackPieces > MaxPiecesPerTrack)
            return track + ": " + std::to_string(trackPieces) +
                   " pieces in all its groups; a track holds at most " + std::to_string(MaxPiecesPerTrack);
        const RouteObject* fallback = nullptr;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const RouteObject& candidate = candidates[c];
            const std::string where =
                track + ", candidate " + std::to_string(c) + " " + Quoted(candidate.name) + ": ";
            if (candidate.rate < 0.0f)
                return where + "rate " + Number(candidate.rate) + " is negative; use 0 to leave it out";
            // A NaN rate gets past the test for negative values and is caught here.
            if (!Within(candidate.rate, 0.0f, MaxRate))
                return where + "rate " + Number(candidate.rate) + " is out of range; use 0 to " +
                       Number(MaxRate);
            for (const float distance :
                 {candidate.triggerDistance, candidate.lotteryDistance, candidate.firstLotteryPos,
                  candidate.pitchShort, candidate.pitchLong})
                if (!std::isfinite(distance) || std::fabs(distance) > MaxDistance)
                    return where + "a distance or pitch of " + Number(distance) + " is out of range";
            for (const LotteryGroup& group : candidate.lotteryGroups)
                for (const RoutePiece& piece : group.routePieces)
                    if (!Within(piece.xposLeft, -MaxLane, MaxLane) ||
                        !Within(piece.xposRight, -MaxLane, MaxLane))
                        return where + "group " + Quoted(group.name) + " places a piece outside the lanes";
            if (candidate.rate == 0.0f) continue;
            if (candidate.lotteryGroups.empty())
                return where +
                       "can be drawn (rate above 0) but has no lotteryGroups; add a group or set its rate to "
                       "0";
            // The minimum pitch makes a drawn group move pos forward, on which CreateRoute's loop
            // depends to reach needCreatePos.
            if (candidate.pitchShort < MinPitch || candidate.pitchShort > MaxPitch ||
                (candidate.pitchLong != 0.0f &&
                 (candidate.pitchLong < MinPitch || candidate.pitchLong > MaxPitch)))
                return where + "pitchShort must be " + Number(MinPitch) + " to " + Number(MaxPitch) +
                       " and pitchLong 0 or within the same range, or the track hardly advances";
            if (auto fault = CheckShips(candidate)) return where + *fault;
            // After a draw CreateRoute sets firstLotteryPos to z_ plus lotteryDistance, so
            // lotteryDistance must be 0 for the candidate to be eligible again at once. A track
            // whose two candidates have lotteryDistance 100 and 200 is refused, because both can
            // be waiting at the same time.
            if (!fallback && candidate.lotteryDistance <= 0.0f && candidate.triggerDistance <= 0.0f &&
                candidate.firstLotteryPos <= 0.0f)
                fallback = &candidate;
        }
        if (!fallback) {
            // Picks the reason: no candidates, none with a positive rate, or all drawable ones
            // able to wait, in which case the first of them is named.
            std::string why = "has no candidates";
            if (!candidates.empty()) {
                const auto first = std::find_if(candidates.begin(), candidates.end(),
                                                [](const RouteObject& c) { return c.rate > 0.0f; });
                why = first == candidates.end()
                          ? "has no candidate with a rate above 0"
                          : "can run out of eligible candidates: candidate " +
                                std::to_string(first - candidates.begin()) + " " + Quoted(first->name) +
                                " and every other one waits (triggerDistance, firstLotteryPos or "
                                "lotteryDistance above 0)";
            }
            return track + ": " + why +
                   "; give it one candidate with rate above 0 and triggerDistance, firstLotteryPos and "
                   "lotteryDistance 0";
        }
    }
    return std::nullopt;
}

std::optional<std::string> RouteManager::CheckShips(const RouteObject& candidate) {
    auto isShip = [](PrefabNo no) {
        return no == PrefabNo::ENEMY1 || no == PrefabNo::ENEMY2 || no == PrefabNo::ENEMY3 ||
               no == PrefabNo::ENEMY4;
    };
    for (std::size_t g = 0; g < candidate.lotteryGroups.size(); ++g) {
        const LotteryGroup& group = candidate.lotteryGroups[g];
        const std::string in = "group " + std::to_string(g) + " " + Quoted(group.name) + " ";
        int bosses = 0;
        for (const RoutePiece& piece : group.routePieces) {
            if (!isShip(piece.templateNo)) continue;
            if (candidate.randomRollY)
                return in + "places " + std::string(PrefabName(piece.templateNo)) +
                       " with randomRollY: a turned ship sails off its lane; set randomRollY to false";
            if (piece.templateNo != PrefabNo::ENEMY4) continue;
            ++bosses;
            if (piece.xposLeft != 0.0f || piece.xposRight != 0.0f)
                return in +
                       "places ENEMY4 off the middle: the boss stands across all three lanes; give it "
                       "xposLeft and xposRight 0";
        }
        if (bosses > 1) return in + "places " + std::to_string(bosses) + " ENEMY4; a group holds one boss";
        // A group is placed about CreateLength ahead of the player, so a boss candidate drawn
        // again after a shorter distance would add a second boss before the first was reached. A
        // distance equal to CreateLength is accepted.
        if (bosses == 1 && candidate.lotteryDistance < GameConst::CreateLength)
            return in + "places ENEMY4 but lotteryDistance " + Number(candidate.lotteryDistance) +
                   " would let two bosses stand on the course at once; give it at least " +
                   std::to_string(static_cast<int>(GameConst::CreateLength));
    }
    return std::nullopt;
}

// Needs the templates of the play as well as the tables, which ParseTable does not have.
// templateNo indexes the array directly, so it must be below PrefabCount, as values from
// PrefabFromName are.
std::optional<std::string> RouteManager::CheckTemplates(
    const std::vector<RouteParameter>& tracks, const std::array<engine::Template, PrefabCount>& templates) {
    for (std::size_t t = 0; t < tracks.size(); ++t)
        for (std::size_t c = 0; c < tracks[t].routeObject.size(); ++c) {
            const RouteObject& candidate = tracks[t].routeObject[c];
            if (candidate.rate <= 0.0f) continue;
            for (const LotteryGroup& group : candidate.lotteryGroups)
                for (const RoutePiece& piece : group.routePieces)
                    if (!templates[static_cast<std::size_t>(piece.templateNo)].IsValid())
                        return "track " + std::to_string(t) + ", candidate " + std::to_string(c) + " " +
                               Quoted(candidate.name) + ": places " +
                               std::string(PrefabName(piece.templateNo)) +
                               ", which has no template in this play; give the slot a template or leave the "
                               "piece out";
        }
    return std::nullopt;
}

std::optional<std::vector<RouteManager::RouteParameter>> RouteManager::ParseTable(
    const std::string& text, const std::string& fileName) {
    std::vector<RouteParameter> tracks;
    std::vector<std::string> names;
    try {
        const auto json = engine::Resources::ParseStrict(text);
        engine::Resources::RefuseUnknownKeys(json, {"tracks"});
        const auto& list = json.at("tracks");
        // Converts the whole tree: tracks, candidates, groups and pieces go through their own
        // from_json in turn.
        list.get_to(tracks);
        // Kept in the order of tracks, because Validate pairs the two lists by index.
        for (const auto& track : list) names.push_back(track.value("name", std::string()));
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Resources::DescribeJsonError(fileName, e));
        return std::nullopt;
    }
    if (auto fault = Validate(tracks, names)) {
        engine::Log::Error(fileName + ": " + *fault);
        return std::nullopt;
    }
    return tracks;
}

std::optional<std::vector<RouteManager::RouteParameter>> RouteManager::LoadTable(const std::string& name) {
    auto text = engine::Resources::LoadText(name);
    if (!text) return std::nullopt;
    return ParseTable(*text, engine::Resources::PathOf(name).filename().string());
}

}  // namespace tovira
