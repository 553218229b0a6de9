#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// Chooses the scale the 3-D world is drawn at, from how long the frames take, the way
/// consoles' dynamic resolution does: when the slow frames of the last stretch miss the
/// budget the scale steps down; when even one step up would still keep them well inside
/// it (the cost of a frame grows with its pixels, the square of the scale) it steps up.
/// Judging a stretch at a time, not each frame, keeps one slow frame from changing it.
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
    };

    DynamicResolution() : DynamicResolution(Settings{}) {}
    explicit DynamicResolution(const Settings& settings);

    /// Counts a frame drawn at the current scale that took `ms`; returns the scale for the next.
    float Frame(double ms);
    float Scale() const { return scale_; }

private:
    Settings settings_;
    float scale_;
    std::vector<double> stretch_;
};

}  // namespace engine
