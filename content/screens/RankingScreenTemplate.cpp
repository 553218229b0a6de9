/*
 * Builds the ranking screen in code: a title, a list area with page arrows, the player's own
 * editable row, a waiting indicator, an error message and a Back button. BuildScreen adds the
 * RankingScreen component first, and it and its helpers then store each part they make in that
 * component, which is the state they share. List rows are not built with the screen; the component
 * gets a row template and the distance between rows instead. Presses and edits come back to the
 * component through listeners.
 */
#include "content/screens/RankingScreenTemplate.h"

#include "content/effects/EffectSprites.h"
#include "content/kit/UiKit.h"
#include "content/screens/RankingSprites.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "game/online/RankingManager.h"
#include "game/presentation/LocalizeText.h"
#include "game/screens/EditHighlight.h"
#include "game/screens/LoadingRoll.h"
#include "game/screens/RankingData.h"
#include "game/screens/RankingScreen.h"

#include "game/presentation/LocalizeText.h"

namespace tovira::content {

using engine::Color;
using engine::Rgb;
using engine::Text;
using glm::vec2;

namespace {

constexpr vec2 Centre{0.5f, 0.5f}, Top{0.5f, 1}, Bottom{0.5f, 0}, Left{0, 0.5f}, Right{1, 0.5f};
const Color Gold = Rgb(255, 214, 64);
const Color RowColour{1, 1, 1, 0.16f};
constexpr vec2 RowSize{960, 100};
constexpr float RowGap = 8.0f;
// From the top: the title, the list, the page arrows; from the bottom: Back, the own row.
constexpr float ListTop = -270.0f, PagerY = -1395.0f;

// A label whose text comes from the localisation table.
engine::Text& Localised(engine::SceneObject& o, const char* key, int fontSize, Color colour,
                        Text::Alignment alignment = Text::Alignment::MiddleCenter) {
    // The text starts empty because the LocalizeText added next supplies it from the key. The
    // reference is returned so that callers can adjust the look, as the error message does with
    // its wrapping.
    engine::Text& text = UiKit::AddText(o, "", fontSize, colour, alignment);
    o.AddComponent<LocalizeText>(key);
    return text;
}

// The parts every row has: frame, place (with a medal over it), score; the name comes after.
RankingData& RowParts(engine::SceneObject& row) {
    // RankingData is the row's index of its own parts: RowParts fills the shared ones, then
    // BuildRow adds userName and watchButton, while AddOwnRow adds userNameEdit. Neither kind of
    // row sets all of them, so code that handles both must allow for the missing ones.
    auto& data = row.AddComponent<RankingData>();
    engine::SceneObject& frame = UiKit::Stretch(row, "Frame");
    data.frame = &UiKit::AddPanel(frame, RowColour, 28.0f);
    engine::SceneObject& rank = UiKit::Rect(frame, "Rank", Left, {86, 0}, {150, 90});
    data.userRank = &UiKit::AddText(rank, "-", 60, engine::colors::White);
    // The medal sits at the same x as the place number and starts without a picture and switched
    // off, so a row shows its number until a medal is set and activated.
    engine::SceneObject& icon = UiKit::Rect(frame, "Icon", Left, {86, 4}, {92, 92});
    data.rankIcon = &UiKit::AddImage(icon, nullptr);
    icon.SetActive(false);
    // The pivot is on the right edge, which keeps the score's end 36 units inside the frame;
    // longer numbers grow to the left.
    engine::SceneObject& score = UiKit::Rect(frame, "Score", Right, {-36, 0}, {300, 100}, {1, 0.5f});
    data.userScore = &UiKit::AddText(score, "0", 58, Gold, Text::Alignment::MiddleRight);
    return data;
}

void BuildRow(engine::SceneObject& row) {
    auto& rect = row.AddComponent<engine::RectTransform>();
    // Anchor and pivot are both at the top centre, so a row's y is the distance of its top edge
    // from the top of the list. With the pitch of 108 set in BuildScreen, the first row belongs at
    // 0 and the third at -216.
    rect.anchorMin = rect.anchorMax = Top;
    rect.pivot = Top;
    rect.sizeDelta = RowSize;
    RankingData& data = RowParts(row);
    engine::SceneObject& name =
        UiKit::Rect(data.frame->Owner(), "Name", Left, {176, 0}, {470, 100}, {0, 0.5f});
    data.userName = &UiKit::AddText(name, "", 52, engine::colors::White, Text::Alignment::MiddleLeft);
    // Watch: a gold disc with the play arrow, between the name and the score.
    engine::SceneObject& watch = UiKit::Rect(data.frame->Owner(), "Watch", Left, {600, 0}, {84, 84});
    auto& disc = UiKit::AddPanel(watch, Gold, 42.0f, engine::Image::Shape::Circle);
    // The disc has to receive presses itself, as it is the graphic of the button; the arrow above
    // it is decoration.
    disc.raycastTarget = true;
    engine::SceneObject& arrow = UiKit::Rect(watch, "Arrow", Centre, {4, 0}, {56, 56});
    UiKit::AddImage(arrow, RankingSprites::Arrow(true), Rgb(12, 30, 70));
    auto& button = watch.AddComponent<engine::Button>();
    button.targetGraphic = &disc;
    data.watchButton = &button;
    // Hidden by default, so a row offers the button only after something activates it.
    watch.SetActive(false);
}

void AddTitle(engine::SceneObject& panel, RankingScreen& screen) {
    engine::SceneObject& title = UiKit::Rect(panel, "Title", Top, {0, -115}, {1000, 140});
    Localised(title, "ranking_title", 110, Gold);
    engine::SceneObject& top = UiKit::Rect(panel, "Top", Top, {0, -215}, {1000, 70});
    // Caption and value meet near the middle: the caption's pivot is its right edge at -40 and the
    // value's its left edge at -20. The gap stays 20 units however long the translated caption is.
    engine::SceneObject& caption = UiKit::Rect(top, "Caption", Centre, {-40, 0}, {200, 70}, {1, 0.5f});
    Localised(caption, "ranking_top", 52, engine::colors::White, Text::Alignment::MiddleRight);
    engine::SceneObject& value = UiKit::Rect(top, "Value", Centre, {-20, 0}, {200, 70}, {0, 0.5f});
    screen.topValue = &UiKit::AddText(value, "100", 52, engine::colors::White, Text::Alignment::MiddleLeft);
}

// Makes one page arrow. The member pointer tells it which handler to call, so Left and Right share
// this code and differ in picture, position and handler.
engine::SceneObject& AddArrow(engine::SceneObject& panel, const char* name, bool right, float x,
                              void (RankingScreen::*handler)(), RankingScreen& screen) {
    engine::SceneObject& arrow = UiKit::Rect(panel, name, Top, {x, PagerY}, {120, 120});
    auto& image = UiKit::AddImage(arrow, RankingSprites::Arrow(right));
    image.raycastTarget = true;
    auto& button = arrow.AddComponent<engine::Button>();
    button.targetGraphic = &image;
    // The listener holds a Ref and asks it at each press, so a press that finds no screen does
    // nothing instead of using a stale pointer. The name field and Back use the same pattern.
    engine::Ref<RankingScreen> target(&screen);
    button.onClick.AddListener([target, handler] {
        if (RankingScreen* s = target.Get()) (s->*handler)();
    });
    arrow.SetActive(false);  // shown once there are pages to turn
    return arrow;
}

// The player's own row, lower down: place, an editable name with its pencil hint, best score.
void AddOwnRow(engine::SceneObject& panel, RankingScreen& screen) {
    engine::SceneObject& row = UiKit::Rect(panel, "UserRank", Bottom, {0, 300}, RowSize);
    RankingData& data = RowParts(row);
    // A child of the row, so that it shows only with it.
    engine::SceneObject& heading = UiKit::Rect(row, "Heading", Top, {0, 45}, {960, 70});
    Localised(heading, "ranking_you", 48, Rgb(170, 220, 255));
    // Replaces the faint white that RowParts gave the frame with blue, which sets the player's row
    // apart from the list.
    data.frame->color = Color{0.3f, 0.55f, 1.0f, 0.3f};
    // Drawn behind the field: a gold edge while the name is being edited.
    engine::SceneObject& edge =
        UiKit::Rect(data.frame->Owner(), "EditEdge", Left, {154, 0}, {492, 96}, {0, 0.5f});
    UiKit::AddPanel(edge, Gold, 26.0f);
    engine::SceneObject& fieldObject =
        UiKit::Rect(data.frame->Owner(), "NameField", Left, {160, 0}, {480, 84}, {0, 0.5f});
    auto& back = UiKit::AddPanel(fieldObject, Rgb(16, 34, 80), 20.0f);
    back.raycastTarget = true;
    auto& field = fieldObject.AddComponent<engine::InputField>();
    field.targetGraphic = &back;
    // Uses the ranking manager's own limit, so the field does not accept a name longer than that
    // manager's maximum.
    field.characterLimit = RankingManager::MaxNameLength;
    // The text ends at 18 + 376 = 394 of the field's 480 units, which leaves 86 on the right for
    // the pencil.
    engine::SceneObject& label = UiKit::Rect(fieldObject, "Text", Left, {18, 0}, {376, 90}, {0, 0.5f});
    // Clear of the pencil: a long name ends in an ellipsis before it.
    engine::Text& name = UiKit::AddText(label, "", 52, engine::colors::White, Text::Alignment::MiddleLeft);
    // Overflow keeps the name on one line, and the ellipsis then cuts it at the label's width.
    name.horizontalOverflow = Text::HorizontalOverflow::Overflow;
    name.ellipsis = Text::Ellipsis::End;
    field.textComponent = &name;
    engine::SceneObject& hint = UiKit::Rect(fieldObject, "Placeholder", Left, {18, 0}, {440, 90}, {0, 0.5f});
    auto& hintText =
        Localised(hint, "ranking_name_hint", 46, Color{1, 1, 1, 0.45f}, Text::Alignment::MiddleLeft);
    hintText.outline = 0.0f;
    field.placeholder = &hintText;
    data.userNameEdit = &field;
    // EditHighlight gets the field to watch and the edge to show. The edge is switched off just
    // below, so it is not visible before the first edit.
    auto& look = row.AddComponent<EditHighlight>();
    look.field = &field;
    look.highlight = &edge;
    edge.SetActive(false);

    engine::SceneObject& pencil = UiKit::Rect(fieldObject, "Pencil", Right, {-40, 0}, {76, 76});
    UiKit::AddImage(pencil, RankingSprites::Pencil());
    screen.pencil = &pencil;
    screen.userRank = &data;

    engine::Ref<RankingScreen> target(&screen);
    field.onBeginEdit.AddListener([target] {
        if (RankingScreen* s = target.Get()) s->OnUserNameEdit();
    });
    // The entered text is not passed on, since OnUserNameInput takes no argument; the screen can
    // reach the field through userRank and its userNameEdit.
    field.onEndEdit.AddListener([target](const std::string&) {
        if (RankingScreen* s = target.Get()) s->OnUserNameInput();
    });
}

void BuildScreen(engine::SceneObject& root) {
    // Added before any part is made, because the helpers below write their references straight
    // into it.
    auto& screen = root.AddComponent<RankingScreen>();
    engine::SceneObject& canvasObject = root.GetScene().CreateObject("RankingCanvas", &root.GetTransform());
    canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 0;
    engine::SceneObject& panel = UiKit::Stretch(canvasObject, "Panel");
    UiKit::AddPanel(panel, Rgb(12, 30, 70), 0.0f, engine::Image::Shape::Rectangle);
    engine::SceneObject& band = UiKit::Rect(panel, "Band", Top, {0, -125}, {1600, 250});
    UiKit::AddPanel(band, Color{0.2f, 0.45f, 0.85f, 0.25f}, 0.0f, engine::Image::Shape::Rectangle);

    AddTitle(panel, screen);
    // Room for ten rows with their gaps: 10 * (100 + 8) = 1080 units, from -270 down to -1350. The
    // page arrows are placed by PagerY at -1395, so another row count or height means moving them
    // as well.
    engine::SceneObject& list =
        UiKit::Rect(panel, "List", Top, {0, ListTop}, {RowSize.x, 10 * (RowSize.y + RowGap)}, Top);
    screen.listParent = &list;
    // The same sum as in the list's height. Both come from RowSize and RowGap, so changing those
    // constants keeps the spacing and the area in step.
    screen.rowPitch = RowSize.y + RowGap;
    screen.prototype = RankingScreenTemplate::Row();
    // In order of place: index 0 holds the medal for first place, index 2 the one for third.
    screen.rankingIcons = {RankingSprites::Medal(1), RankingSprites::Medal(2), RankingSprites::Medal(3)};

    screen.leftButton = &AddArrow(panel, "Left", false, -330, &RankingScreen::OnLeft, screen);
    screen.rightButton = &AddArrow(panel, "Right", true, 330, &RankingScreen::OnRight, screen);
    engine::SceneObject& pageObj = UiKit::Rect(panel, "Page", Top, {0, PagerY}, {400, 100});
    screen.pageNum = &UiKit::AddText(pageObj, "1/1", 60, engine::colors::White);
    screen.pageObj = &pageObj;

    AddOwnRow(panel, screen);

    engine::SceneObject& loading = UiKit::Rect(panel, "Loading", Centre, {0, 100}, {150, 150});
    UiKit::AddImage(loading, EffectSprites::Ring(), engine::colors::White);
    // The dot is a child of Loading, 60 units above its centre, so turning Loading carries the dot
    // round in a circle.
    engine::SceneObject& dot = UiKit::Rect(loading, "Dot", Centre, {0, 60}, {36, 36});
    UiKit::AddPanel(dot, Gold, 18.0f, engine::Image::Shape::Circle);
    loading.AddComponent<LoadingRoll>();
    screen.loading = &loading;

    engine::SceneObject& error = UiKit::Rect(panel, "ErrorMessage", Centre, {0, 100}, {900, 300});
    auto& errorText = Localised(error, "", 56, Rgb(255, 200, 120));
    // Messages break into lines inside the 900-unit box, unlike the player's name, which stays on
    // one line.
    errorText.horizontalOverflow = Text::HorizontalOverflow::Wrap;
    screen.errorMessage = &error;

    engine::SceneObject& backObject = UiKit::Rect(panel, "Back", Bottom, {0, 125}, {420, 120});
    auto& backPanel = UiKit::AddPanel(backObject, Rgb(40, 90, 190), 60.0f);
    backPanel.raycastTarget = true;
    engine::SceneObject& backLabel = UiKit::Rect(backObject, "Label", Centre, {0, 0}, {400, 120});
    Localised(backLabel, "back", 58, engine::colors::White);
    auto& back = backObject.AddComponent<engine::Button>();
    back.targetGraphic = &backPanel;
    engine::Ref<RankingScreen> target(&screen);
    back.onClick.AddListener([target] {
        if (RankingScreen* s = target.Get()) s->OnExit();
    });
}

}  // namespace

// BuildScreen hands this template to the screen as its row prototype, so a change to BuildRow
// reaches the list rows but not the player's own row, which shares just RowParts.
engine::Template RankingScreenTemplate::Row() { return engine::Template(RowName, BuildRow); }

engine::Template RankingScreenTemplate::Template() { return engine::Template(Name, BuildScreen); }

}  // namespace tovira::content
