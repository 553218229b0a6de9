/*
 * Builds the play's four dialogs once and leaves them hidden, so that showing one later needs no
 * construction. Build makes a canvas under the given root and calls the Dialog template for each;
 * the template lays out the backdrop, card, texts and two buttons, wires the buttons to the
 * dialog's component and switches the dialog off. Build then adds the amount line to the doubling
 * offer and returns pointers to the components, while the objects themselves live in the scene
 * under the root.
 */
#include "content/screens/PlayDialogs.h"

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace tovira::content {
namespace {

constexpr glm::vec2 Top{0.5f, 1.0f};
constexpr glm::vec2 Centre{0.5f, 0.5f};
constexpr glm::vec2 Bottom{0.5f, 0.0f};
constexpr engine::Color Dim{0.0f, 0.02f, 0.08f, 0.6f};
constexpr engine::Color Grey = engine::Rgb(90, 90, 110);

struct Texts {
    const char* title;
    const char* body;
    const char* select;
    const char* close;
};

// A dialog: a backdrop that takes every press, a card with a title, a message and two buttons.
template <class D>
D& Dialog(engine::SceneObject& canvas, const char* name, const char* buttons, Texts texts,
          engine::Color selectFace) {
    engine::SceneObject& root = UiKit::Stretch(canvas, name);
    root.AddComponent<engine::CanvasGroup>();
    WidgetKit::Shield(root, "Backdrop", Dim);
    auto& dialog = root.AddComponent<D>();
    engine::SceneObject& card = WidgetKit::Card(root, "Card", {0, 60}, {900, 860});
    WidgetKit::Label(card, "Title", Top, {0, -110}, {820, 130}, texts.title, 80, WidgetKit::Ink);
    WidgetKit::Label(card, "Body", Centre, {0, 70}, {800, 300}, texts.body, 48, WidgetKit::Ink);
    const std::string prefix(buttons);
    // The prefix decides both button names: "Pause" gives PauseTitle and PauseResume, "Error"
    // gives ErrorRetry and ErrorClose, and any other prefix falls through to Yes and No, as
    // "Double" does to DoubleYes and DoubleNo.
    engine::Button& select = WidgetKit::Button(card,
                                               prefix + (prefix == "Pause"   ? "Title"
                                                         : prefix == "Error" ? "Retry"
                                                                             : "Yes"),
                                               Bottom, {0, 290}, {680, 150}, selectFace, texts.select, 54);
    engine::Button& close = WidgetKit::Button(card,
                                              prefix + (prefix == "Pause"   ? "Resume"
                                                        : prefix == "Error" ? "Close"
                                                                            : "No"),
                                              Bottom, {0, 110}, {680, 130}, Grey, texts.close, 50);
    // The cast makes the target's type match the class of the member pointers, so these two lines
    // serve CommonDialog and PauseDialog alike.
    WidgetKit::OnClick(select, static_cast<DialogBase*>(&dialog), &DialogBase::OnSelect);
    WidgetKit::OnClick(close, static_cast<DialogBase*>(&dialog), &DialogBase::OnClose);
    // Switched off last, once the card and its buttons are complete; the dialog stays out of sight
    // until something activates its root.
    root.SetActive(false);
    return dialog;
}

}  // namespace

PlayDialogs::Result PlayDialogs::Build(engine::SceneObject& root) {
    engine::SceneObject& canvas = root.GetScene().CreateObject("DialogCanvas", &root.GetTransform());
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>().sortingOrder = 10;

    Result out;
    out.continueDialog =
        &Dialog<CommonDialog>(canvas, "ContinueDialog", "Continue",
                              {"continue_title", "continue_body", "watch_video", "no_thanks"}, WidgetKit::Go);
    out.gameOverDialog =
        &Dialog<CommonDialog>(canvas, "GameoverDialog", "Double",
                              {"double_title", "double_body", "watch_video", "no_thanks"}, WidgetKit::Go);
    // What is at stake: the play's coins and what the video makes of them, filled in when it opens.
    engine::Transform* card = out.gameOverDialog->Owner().GetTransform().Find("Card");
    // Raises the message from the 70 that Dialog gave it to 115, to make room for the amount at
    // -10. The lookups rely on the names "Card" and "Body" used in Dialog.
    if (engine::Transform* body = card->Find("Body")) body->SetLocalPosition({0, 115, 0});
    out.doubleAmount =
        &WidgetKit::Label(card->Owner(), "Amount", Centre, {0, -10}, {800, 80}, "", 64, WidgetKit::Gold);
    out.errorDialog =
        &Dialog<CommonDialog>(canvas, "ErrorDialog", "Error",
                              {"ad_error_title", "ad_error_body", "try_again", "give_up"}, WidgetKit::Sea);
    out.pauseDialog =
        &Dialog<PauseDialog>(canvas, "PauseDialog", "Pause",
                             {"pause_title", "pause_body", "pause_to_title", "pause_resume"}, WidgetKit::Sea);
    return out;
}

}  // namespace tovira::content
