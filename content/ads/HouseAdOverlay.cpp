#include "content/ads/HouseAdOverlay.h"

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FitToText.h"

namespace tovira::content {
namespace {

// Anchor points as fractions of the parent, with y = 0 at the bottom. Offsets are counted from
// them, so a negative y goes down from Top and a positive one goes up from Bottom.
constexpr glm::vec2 Top{0.5f, 1.0f};
constexpr glm::vec2 Centre{0.5f, 0.5f};
constexpr glm::vec2 Bottom{0.5f, 0.0f};
constexpr glm::vec2 TopRight{1.0f, 1.0f};

}  // namespace

HouseAdOverlay::Result HouseAdOverlay::Build(engine::Scene& scene) {
    engine::SceneObject& canvas = scene.CreateObject("HouseAds");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>().sortingOrder = 200;
    auto& display = canvas.AddComponent<HouseAdDisplay>();
    Result out;
    out.display = &display;

    // The banner: a strip at the bottom that lets presses through to nothing below it.
    engine::SceneObject& banner = UiKit::Rect(canvas, "Banner", Bottom, {0, 90}, {1080, 180});
    display.bannerPanel =
        &UiKit::AddPanel(banner, engine::Rgb(30, 90, 160), 0.0f, engine::Image::Shape::Rectangle);
    // The tag grows to the right with its word ("ANÚNCIO").
    engine::SceneObject& adTag =
        UiKit::Rect(banner, "AdTag", {0.0f, 1.0f}, {14, -30}, {184, 48}, {0.0f, 0.5f});
    UiKit::AddPanel(adTag, WidgetKit::Gold, 8.0f);
    engine::SceneObject& adTagLabel = UiKit::Rect(adTag, "Label", Centre, {0, 0}, {176, 48});
    display.bannerTag = &UiKit::AddText(adTagLabel, "", 30, WidgetKit::Ink);
    display.bannerTag->outline = 0.0f;  // dark ink on gold needs none; it would only smudge it
    auto& fit = adTag.AddComponent<engine::FitToText>();
    fit.text = display.bannerTag;
    fit.padding = 28.0f;
    fit.minWidth = 96.0f;
    engine::SceneObject& bannerTitle = UiKit::Rect(banner, "Title", Top, {40, -52}, {900, 64});
    display.bannerTitle = &UiKit::AddText(bannerTitle, "", 46, WidgetKit::Gold);
    engine::SceneObject& bannerText = UiKit::Rect(banner, "Text", Bottom, {0, 52}, {1000, 80});
    display.bannerText = &UiKit::AddText(bannerText, "", 32, engine::colors::White);
    display.bannerText->horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    display.banner = &banner;
    banner.SetActive(false);

    // The full-screen panel of an interstitial or a rewarded video.
    engine::SceneObject& panel = UiKit::Stretch(canvas, "Panel");
    WidgetKit::Shield(panel, "Backdrop", engine::Rgb(4, 10, 28));
    engine::SceneObject& art = UiKit::Rect(panel, "Art", Centre, {0, 80}, {960, 1300});
    display.panelImage = &UiKit::AddPanel(art, engine::Rgb(30, 90, 160), 48.0f);
    engine::SceneObject& kind = UiKit::Rect(art, "Kind", Top, {0, -90}, {600, 80});
    display.kind = &UiKit::AddText(kind, "", 44, WidgetKit::Gold);
    engine::SceneObject& title = UiKit::Rect(art, "Title", Top, {0, -320}, {880, 200});
    display.title = &UiKit::AddText(title, "", 96, engine::colors::White);
    display.title->horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    engine::SceneObject& text = UiKit::Rect(art, "Text", Centre, {0, -40}, {820, 420});
    display.text = &UiKit::AddText(text, "", 54, engine::colors::White);
    display.text->horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    engine::SceneObject& countdown = UiKit::Rect(art, "Countdown", Bottom, {0, 170}, {820, 110});
    display.countdown = &UiKit::AddText(countdown, "", 64, WidgetKit::Gold);
    engine::Button& close = WidgetKit::Button(panel, "HouseAdClose", TopRight, {-110, -110}, {150, 150},
                                              engine::Rgb(60, 60, 70), "", 56);
    WidgetKit::Label(close.Owner(), "X", Centre, {0, 0}, {150, 150}, "", 80, engine::colors::White,
                     engine::Text::Alignment::MiddleCenter, "×");
    WidgetKit::OnClick(close, &display, &HouseAdDisplay::OnClose);
    display.panel = &panel;
    panel.SetActive(false);

    // What a show request shows while its advertisement loads.
    engine::SceneObject& loading = UiKit::Rect(canvas, "AdLoading", Centre, {0, -520}, {700, 110});
    UiKit::AddPanel(loading, engine::Rgb(10, 20, 50, 220), 40.0f);
    WidgetKit::Label(loading, "Label", Centre, {0, 0}, {700, 110}, "ad_loading", 48, engine::colors::White);
    loading.SetActive(false);
    out.loadingMsg = &loading;

    engine::SceneObject& debug = UiKit::Rect(canvas, "AdDebug", Top, {0, -40}, {1000, 60});
    out.debugString = &UiKit::AddText(debug, "", 28, engine::colors::White);
    debug.SetActive(false);
    return out;
}

}  // namespace tovira::content
