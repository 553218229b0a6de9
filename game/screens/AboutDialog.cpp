/*
 * Fills the version label at the start, if there is one, and opens the policy page on request.
 */
#include "game/screens/AboutDialog.h"

#include "engine/app/Application.h"
#include "game/core/GameConst.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira {

void AboutDialog::OnStart() {
    if (engine::Text* t = version.Get())
        t->text = LocalizeManager::Text("version") + " " + engine::Application::Version();
}

void AboutDialog::OnPrivacyPolicy() {
    // The click is optional: without a sound manager the page still opens.
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    engine::Application::OpenURL(GameConst::URL_Velst_PrivacyPolicy());
}

}  // namespace tovira
