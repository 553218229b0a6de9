/*
 * Assembles the scene in one pass: systems, long-lived managers, fade cover, log console, then the
 * screen manager with its templates. The parts are tied together by pointers, so each must exist
 * before the one that uses it: the console's toggle goes on the persistent object, and the screen
 * manager needs the fade. Callers get back only references to the screen and sound managers.
 */
#include "content/screens/GameScene.h"

#include "content/ads/HouseAdOverlay.h"
#include "content/kit/ContentCache.h"
#include "content/kit/UiKit.h"
#include "content/screens/AppUpdateScreenTemplate.h"
#include "content/screens/DebugScreenTemplate.h"
#include "content/screens/GameScreenTemplate.h"
#include "content/screens/LogoScreenTemplate.h"
#include "content/screens/PlayScene.h"
#include "content/screens/RankingScreenTemplate.h"
#include "content/screens/ReplayScreenTemplate.h"
#include "content/screens/TitleScreenTemplate.h"
#include "content/ships/ShipTable.h"
#include "content/sound/PlaySounds.h"
#include "content/sound/TitleSounds.h"
#include "engine/app/Log.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/Resources.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/online/AdManager.h"
#include "game/online/EventManager.h"
#include "game/online/RankingManager.h"
#include "game/presentation/LocalizeFont.h"
#include "game/screens/CatchLog.h"
#include "game/screens/ConsoleToggle.h"
#include "game/screens/Fade.h"
#include "services/advertising/HouseAds.h"

namespace tovira::content {

namespace {

// Refers to objects the scene holds, so returning this by value is fine and copies neither of
// them.
struct Persistent {
    engine::SceneObject& object;
    SoundManager& sound;
};

// The managers that live as long as the game, with the advertisements' settings and the fonts.
Persistent BuildPersistent(engine::Scene& scene) {
    engine::SceneObject& persistent = scene.CreateObject("Persistent");
    // The common sources must be there before the manager is made.
    persistent.AddComponent<engine::SoundSource>(PlaySounds::Click(), false, 1.0f);
    auto& sound = persistent.AddComponent<SoundManager>();
    sound.fadeSpeed = 1.0f;
    persistent.AddComponent<RankingManager>();
    persistent.AddComponent<EventManager>();
    auto& ads = persistent.AddComponent<AdManager>();
    std::string adsError;
    // Without a readable table the unit ids and the COPPA setting stay at AdManager's defaults,
    // and the reason is logged; the rest of the game is built as usual.
    if (auto table = services::HouseAdConfig::Load(engine::Resources::PathOf("ads.json"), adsError)) {
        ads.bannerUnitId = table->bannerUnitId;
        ads.interstitialUnitId = table->interstitialUnitId;
        ads.rewardUnitId = table->rewardUnitId;
        ads.setCoppa = table->setCoppa;
    } else {
        engine::Log::Error(adsError + "; the game shows no advertisement");
    }
    ads.unitHolder = engine::Template("AdUnit", [](engine::SceneObject&) {});
    // The overlay is built either way, since the ad manager needs its loading message and debug
    // text.
    const HouseAdOverlay::Result houseAds = HouseAdOverlay::Build(scene);
    ads.loadingMsg = houseAds.loadingMsg;
    ads.debugString = houseAds.debugString;
    auto& fonts = persistent.AddComponent<LocalizeFont>();
    fonts.fontTypes = {{"", engine::Text::FontStyle::Bold}, {"", engine::Text::FontStyle::Bold}};
    // Each of these scripts in its own glyph forms; without the family, the default font.
    fonts.languageFonts = {
        {engine::SystemLanguage::Korean, {"Noto Sans CJK KR", engine::Text::FontStyle::Bold}},
        {engine::SystemLanguage::ChineseSimplified, {"Noto Sans CJK SC", engine::Text::FontStyle::Bold}},
        {engine::SystemLanguage::ChineseTraditional, {"Noto Sans CJK TC", engine::Text::FontStyle::Bold}},
    };
    return {persistent, sound};
}

// The cover has the start-up screen's colour, so the very first picture is already its sky.
Fade& BuildFade(engine::Scene& scene) {
    engine::SceneObject& fadeObject = scene.CreateObject("Fade");
    fadeObject.AddComponent<engine::RectTransform>();
    auto& canvas = fadeObject.AddComponent<engine::Canvas>();
    // Above the console's 90, so a fade covers the log as well.
    canvas.sortingOrder = 100;
    canvas.fillScreen = true;  // a fade covers the sides too
    engine::SceneObject& cover = UiKit::Stretch(fadeObject, "Cover");
    // Oversized like WidgetKit's Shield, so the cover reaches past the canvas edges.
    cover.GetComponent<engine::RectTransform>()->sizeDelta = {400, 400};
    UiKit::AddPanel(cover, engine::Rgb(18, 40, 92), 0.0f, engine::Image::Shape::Rectangle).raycastTarget =
        true;
    auto& group = cover.AddComponent<engine::CanvasGroup>();
    // Starts opaque, so nothing of the scene shows until the fade is lifted.
    group.alpha = 1.0f;
    auto& fade = fadeObject.AddComponent<Fade>();
    fade.coverGroup = &group;
    return fade;
}

// The log console over every screen, shown and hidden with F3.
void BuildConsole(engine::Scene& scene, engine::SceneObject& persistent) {
    engine::SceneObject& consoleCanvas = scene.CreateObject("ConsoleCanvas");
    consoleCanvas.AddComponent<engine::RectTransform>();
    consoleCanvas.AddComponent<engine::Canvas>().sortingOrder = 90;
    // Anchor and pivot are both at the top centre, so the panel hangs 20 units below the top edge;
    // 1040 of the 1080 reference units leaves 20 free on either side.
    engine::SceneObject& console =
        UiKit::Rect(consoleCanvas, "Console", {0.5f, 1}, {0, -20}, {1040, 900}, {0.5f, 1});
    UiKit::AddPanel(console, engine::Color(0, 0, 0, 0.65f), 16.0f);
    // 30 units smaller both ways than the panel, which gives the text a margin of 15 all round.
    engine::SceneObject& lines = UiKit::Rect(console, "Lines", {0.5f, 0.5f}, {0, 0}, {1010, 870});
    auto& text = UiKit::AddText(lines, "", 26, engine::colors::White, engine::Text::Alignment::LowerLeft);
    text.horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    text.outline = 0.0f;
    text.fontStyle = engine::Text::FontStyle::Normal;
    lines.AddComponent<CatchLog>();
    // The console starts hidden. Its toggle sits on the persistent object instead, so hiding the
    // console does not switch off the component that has to show it again.
    console.SetActive(false);
    persistent.AddComponent<ConsoleToggle>().console = &console;
}

// Gives the manager one template per screen, filed under its ScreenNum, along with the parent
// object for the screens and the fade.
ScreenManager& BuildScreens(engine::Scene& scene, Fade& fade) {
    engine::SceneObject& screens = scene.CreateObject("Screens");
    auto& manager = scene.CreateObject("ScreenManager").AddComponent<ScreenManager>();
    manager.screenParent = &screens;
    manager.fade = &fade;
    using Num = ScreenManager::ScreenNum;
    // The explicit reference return matters: with a plain deduced type the lambda would hand back
    // a copy, and the assignments below would never reach the list.
    auto slot = [&manager](Num n) -> engine::Template& {
        return manager.screenList[static_cast<std::size_t>(n)];
    };
    slot(Num::Logo) = LogoScreenTemplate::Template([] {
        // What the title and the first play would otherwise make on their first frame; in a
        // window on a worker, so that the logo's frames go on (the music takes a while).
        ContentCache::Prepare([] {
            // The results are ignored; these calls are made so that the content is already there
            // when the title or a play asks for it.
            ShipTable::Get();
            TitleSounds::Entries();
            PlayScene::Prewarm();
        });
    });
    slot(Num::Title) = TitleScreenTemplate::Template();
    // This only stores the recipe. The play's seed is drawn inside the template's build function,
    // so it is chosen when a play is built and not here.
    slot(Num::Game) = GameScreenTemplate::Template();
    slot(Num::Ranking) = RankingScreenTemplate::Template();
    slot(Num::AppUpdate) = AppUpdateScreenTemplate::Template();
    slot(Num::Debug) = DebugScreenTemplate::Template();
    slot(Num::Replay) = ReplayScreenTemplate::Template();
    return manager;
}

}  // namespace

// Physics is added only if the scene has none yet, so a caller may set it up beforehand.
GameScene::Handles GameScene::Build(engine::Scene& scene) {
    if (!scene.GetSystem<engine::PhysicsWorld>()) scene.AddSystem<engine::PhysicsWorld>();
    engine::TweenSystem::Of(scene);
    // The persistent object comes first because BuildConsole adds its toggle to it; the fade comes
    // before the screens because the manager keeps a pointer to it.
    const Persistent persistent = BuildPersistent(scene);
    Fade& fade = BuildFade(scene);
    BuildConsole(scene, persistent.object);
    ScreenManager& manager = BuildScreens(scene, fade);

    Handles out;
    out.screens = &manager;
    // Takes the address of the component in the scene, not of the local struct, so the handle
    // stays usable after this function returns.
    out.sound = &persistent.sound;
    return out;
}

}  // namespace tovira::content
