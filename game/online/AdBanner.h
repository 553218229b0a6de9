#pragma once

#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "services/advertising/Advertising.h"

namespace tovira {

/// One banner unit: at most one banner view, replaced by a new one at every `Show`.
class AdBanner : public engine::Component {
public:
    void Init(const std::string& id) { unitId = id; }
    void Show();
    void Hide();
    const std::string& UnitId() const { return unitId; }
    bool IsShown() const { return bannerView.has_value(); }

protected:
    void OnDestroy() override { Hide(); }

private:
    std::string unitId;
    std::optional<services::Advertising::BannerId> bannerView;
};

}  // namespace tovira
