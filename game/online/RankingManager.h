#pragma once

#include "game/core/SingletonComponent.h"

namespace tovira {

/// The online ranking: sign-in, the player's document, the ranking lists. The play reports
/// every rise of its score and boss count here; new records are saved at once and marked
/// for upload.
class RankingManager : public SingletonComponent<RankingManager> {
public:
    /// When `score` beats the saved best: saves it, marks the record for upload, makes the
    /// cached score ranking stale and returns true. Otherwise changes nothing.
    static bool UpdateScore(int score);
    /// The same for the most bosses sunk in one play.
    static bool UpdateBoss(int boss);

    /// The record on the device differs from the cloud's and has to be uploaded.
    static bool IsNeedUpdate() { return isNeedUpdate; }

    /// Game time of the last successful load of each ranking; 0 means stale.
    static inline double scoreRankingCacheTime = 0.0;
    static inline double bossRankingCacheTime = 0.0;

    /// The process-wide state back to its start (tests).
    static void ResetState();

private:
    static inline bool isNeedUpdate = false;
};

}  // namespace tovira
