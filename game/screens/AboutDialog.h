#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"
#include "game/screens/DialogBase.h"

namespace tovira {

/// The version of the game and a link to the privacy policy.
class AboutDialog : public DialogBase {
public:
    engine::Ref<engine::Text> version;

    /// Opens the privacy-policy page (`GameConst::URL_Velst_PrivacyPolicy`) in the browser.
    void OnPrivacyPolicy();

protected:
    void OnStart() override;
};

}  // namespace tovira
