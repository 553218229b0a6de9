#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// Chooses the scale the 3-D world is drawn at, from how long the frames take, the way
/// consoles' dynamic resolution does: when the slow frames of the last stretch miss the
/// budget the scale steps down, as far as the cost of a frame growing with its pixels (the
/// square of the scale) says is needed; when even one step up would still keep them well
/// inside it, it steps up. Judging a stretch at a time, not each frame, keeps one slow frame
/// from changing it, but a stretch that has already missed is judged at once, so that a
/// heavy start is not shown for a whole stretch. A step down after which the frames are
/// clearly slower (scaling the picture up has its own cost), and still so one step further,
/// is taken back, and not tried again for a while (twice as long each time it lost again, and
/// no more once it has lost `tries` times), unless the larger picture then proves slower still (the
/// scene grew heavier). Only a clear loss counts: the scene changes from one stretch to the next, and a step
/// the cost of pixels says pays should not be lost to that.
class DynamicResolution {
public:
    struct Settings {
        /// The frame time to stay within, in milliseconds.
        double budgetMs = 8.0;
        float minScale = 0.5f;
        float maxScale = 1.0f;
        float step = 0.125f;
        /// Frames judged together.
        std::size_t stretch = 30;
        /// The share of a stretch's frames that must be within the budget.
        double share = 0.9;
        /// Steps up only when the predicted slow frames stay below this part of the budget.
        double headroom = 0.8;
        /// A step down is taken back when the typical frame after it is slower by more than
        /// this part.
        double loss = 0.1;
        /// Frames for which a step taken back is not tried again (doubled at each loss).
        int hold = 600;
        /// Losses after which a step taken back is not tried again in this run: on a driver
        /// where scaling up costs more than the pixels save, each trial is a run of slow frames.
        int tries = 2;
        /// Frames not counted after a change, which pay for the new picture's size.
        int settle = 2;
    };

    DynamicResolution() : DynamicResolution(Settings{}) {}
    explicit DynamicResolution(const Settings& settings);

    /// Counts a frame drawn at the current scale that took `ms`; returns the scale for the next.
    float Frame(double ms);
    float Scale() const { return scale_; }

private:
    void Judge(double slow, double typical);

    Settings settings_;
    float scale_;
    std::vector<double> stretch_;
    std::size_t over_ = 0;  // frames of this stretch over the budget
    int settling_ = 0;
    // After a step down: the scale it came from and its typical frame, to see whether it paid;
    // after taking it back, the scale tried and its typical frame, to see whether that was right.
    float steppedFrom_ = 0.0f;
    bool triedFurther_ = false;
    float undoneFrom_ = 0.0f;
    double typicalBefore_ = 0.0;
    // While `held_` frames remain, or for good once `heldForGood_`, the scale does not go
    // below `floor_`.
    float floor_ = 0.0f;
    int held_ = 0;
    bool heldForGood_ = false;
    int losses_ = 0;
};

}  // namespace engine
