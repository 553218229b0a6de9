#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"
#include "game/screens/DialogBase.h"

namespace tovira {

/// How to play, the version of the game and a link to the privacy policy.
class AboutDialog : public DialogBase {
public:
    engine::Ref<engine::Text> version;
    /// Says so, with the address, when no browser could be opened; empty otherwise.
    engine::Ref<engine::Text> browserNotice;

    /// Opens the privacy-policy page (`GameConst::URL_Velst_PrivacyPolicy` on the host of the
    /// texts' row "privacy_policy_host") in the browser.
    void OnPrivacyPolicy();

protected:
    void OnStart() override;
};

}  // namespace tovira
