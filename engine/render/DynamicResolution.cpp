#include "engine/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

DynamicResolution::DynamicResolution(const Settings& settings)
    : settings_(settings), scale_(std::clamp(settings.maxScale, settings.minScale, 1.0f)) {
    stretch_.reserve(settings_.stretch);
}

float DynamicResolution::Frame(double ms) {
    if (!std::isfinite(ms) || ms < 0.0) return scale_;
    stretch_.push_back(ms);
    if (stretch_.size() < std::max<std::size_t>(settings_.stretch, 1)) return scale_;
    // The nearest rank: the time that `share` of the stretch's frames kept within.
    const double rank =
        std::ceil(std::clamp(settings_.share, 0.0, 1.0) * static_cast<double>(stretch_.size()));
    const auto at =
        static_cast<std::ptrdiff_t>(std::clamp(rank - 1.0, 0.0, static_cast<double>(stretch_.size() - 1)));
    std::nth_element(stretch_.begin(), stretch_.begin() + at, stretch_.end());
    const double slow = stretch_[static_cast<std::size_t>(at)];
    stretch_.clear();
    if (slow > settings_.budgetMs) {
        scale_ = std::max(settings_.minScale, scale_ - settings_.step);
    } else {
        const float up = std::min(settings_.maxScale, scale_ + settings_.step);
        const double grows = (up * up) / (scale_ * scale_);
        if (up > scale_ && slow * grows < settings_.budgetMs * settings_.headroom) scale_ = up;
    }
    return scale_;
}

}  // namespace engine
