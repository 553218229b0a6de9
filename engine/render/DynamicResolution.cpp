#include "engine/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace engine {

DynamicResolution::DynamicResolution(const Settings& settings)
    : settings_(settings), scale_(std::clamp(settings.maxScale, settings.minScale, 1.0f)) {
    stretch_.reserve(settings_.stretch);
}

float DynamicResolution::Frame(double ms) {
    if (!std::isfinite(ms) || ms < 0.0) return scale_;
    if (settling_ > 0) {
        --settling_;
        return scale_;
    }
    if (held_ > 0) --held_;
    stretch_.push_back(ms);
    if (ms > settings_.budgetMs) ++over_;
    const std::size_t length = std::max<std::size_t>(settings_.stretch, 1);
    // The frames a stretch may have over the budget (the nearest rank of `share`).
    const auto kept = static_cast<std::size_t>(
        std::ceil(std::clamp(settings_.share, 0.0, 1.0) * static_cast<double>(length)));
    const std::size_t allowed = length - std::clamp<std::size_t>(kept, 1, length);
    // A step, down or back up, is seen over a whole stretch before it is judged: the first
    // frames at a new scale are slower, and a few say little.
    const bool trying = steppedFrom_ > 0.0f || undoneFrom_ > 0.0f;
    if (stretch_.size() < length && (over_ <= allowed || trying)) return scale_;
    // Whether a step paid is seen in the typical frame, which a stretch judged early (of its
    // slow frames only) and a whole one show alike.
    const auto middle = stretch_.begin() + static_cast<std::ptrdiff_t>(stretch_.size() / 2);
    std::nth_element(stretch_.begin(), middle, stretch_.end());
    const double typical = *middle;
    // The slow frames' time: the one that only `allowed` frames of the stretch exceeded.
    const std::size_t slowest = std::min(allowed, stretch_.size() - 1);
    std::nth_element(stretch_.begin(), stretch_.begin() + static_cast<std::ptrdiff_t>(slowest),
                     stretch_.end(), std::greater<>());
    const double slow = stretch_[slowest];
    stretch_.clear();
    over_ = 0;
    const float before = scale_;
    Judge(slow, typical);
    if (scale_ != before) settling_ = settings_.settle;
    return scale_;
}

void DynamicResolution::Judge(double slow, double typical) {
    if (steppedFrom_ > 0.0f) {
        const float from = steppedFrom_;
        steppedFrom_ = 0.0f;
        const bool further = triedFurther_;
        triedFurther_ = false;
        if (typical > typicalBefore_ * (1.0 + settings_.loss)) {
            // What scaling up costs can outweigh the pixels saved at a small step and not at a
            // larger one (with llvmpipe at 1080 × 1920, 0.75 is slower than 1, 0.5 much
            // faster): one step further is tried before the step is taken back.
            if (!further && scale_ > settings_.minScale) {
                steppedFrom_ = from;
                triedFurther_ = true;
                scale_ = std::max(settings_.minScale, scale_ - std::max(settings_.step, 0.01f));
                return;
            }
            undoneFrom_ = scale_;
            typicalBefore_ = typical;
            scale_ = from;
            floor_ = from;
            ++losses_;
            heldForGood_ = losses_ >= settings_.tries;
            // Twice as long at each loss, within what an int holds.
            const int doublings = std::min(losses_ - 1, 16);
            held_ = std::max(settings_.hold, 0) > (std::numeric_limits<int>::max() >> doublings)
                        ? std::numeric_limits<int>::max()
                        : std::max(settings_.hold, 0) << doublings;
            return;
        }
    }
    // The scene may have grown heavier while the step was tried: when the larger picture is
    // slower still, the step did pay, and is taken again.
    if (undoneFrom_ > 0.0f) {
        const float lower = undoneFrom_;
        undoneFrom_ = 0.0f;
        if (typical > typicalBefore_) {
            scale_ = lower;
            held_ = 0;
            heldForGood_ = false;
            return;
        }
    }
    const float least = held_ > 0 || heldForGood_ ? std::max(settings_.minScale, floor_) : settings_.minScale;
    const float step = std::max(settings_.step, 0.01f);
    if (slow > settings_.budgetMs) {
        if (scale_ <= least) return;
        // The scale at which the slow frames would just fit, down to a whole step.
        const double fits = scale_ * std::sqrt(settings_.budgetMs / slow);
        const float grid = std::floor(static_cast<float>(fits) / step + 1e-3f) * step;
        steppedFrom_ = scale_;
        typicalBefore_ = typical;
        scale_ = std::max(least, std::min(scale_ - step, grid));
    } else {
        const float up = std::min(settings_.maxScale, scale_ + step);
        const double grows = (up * up) / (scale_ * scale_);
        if (up > scale_ && slow * grows < settings_.budgetMs * settings_.headroom) scale_ = up;
    }
}

}  // namespace engine
