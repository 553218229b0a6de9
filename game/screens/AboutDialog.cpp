/*
 * Writes the game's version when the dialog starts, and opens the privacy policy in the browser
 * or, failing that, shows its address in a notice.
 */
#include "game/screens/AboutDialog.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "game/core/GameConst.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira {

void AboutDialog::OnStart() {
    if (engine::Text* t = version.Get())
        t->text = LocalizeManager::Text("version") + " " + engine::Application::Version();
}

void AboutDialog::OnPrivacyPolicy() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    const std::string url = GameConst::URL_Velst_PrivacyPolicy(LocalizeManager::Text("privacy_policy_host"));
    // Holds copies of the reference and the address, so it can run after this method has returned.
    auto showNotice = [notice = browserNotice, url] {
        engine::Text* t = notice.Get();
        if (!t) return;
        t->text = LocalizeManager::Format("no_browser", {url});
        std::replace(t->text.begin(), t->text.end(), '\\', '\n');
    };
    const bool opened = engine::Application::OpenURL(url, showNotice);
    // Cleared first, so an old notice goes and the one for a direct failure stays.
    if (engine::Text* notice = browserNotice.Get()) notice->text = "";
    if (!opened) showNotice();
}

}  // namespace tovira
