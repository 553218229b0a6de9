/*
 * Builds the debug screen from code: a header, two columns of rows, a language row and a log
 * console, each made by its own helper on one shared canvas. The column helpers create widgets
 * through a small layout cursor and store their addresses in the screen component, which is how
 * the component reaches them later. Edits and presses travel the other way, through listeners that
 * hold a checked reference to the component. The component must therefore exist before the helpers
 * run.
 */
#include "content/screens/DebugScreenTemplate.h"

#include <string>

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameConst.h"
#include "game/screens/CatchLog.h"
#include "game/screens/DebugScreen.h"

namespace tovira::content {

using engine::Color;
using engine::Rgb;
using engine::Text;
using glm::vec2;

namespace {

// Anchors as fractions of the parent: the middle of the top edge, and the middle of the left edge.
// Offsets from Top are negative to go down.
constexpr vec2 Top{0.5f, 1}, Left{0, 0.5f};
// The step from one row to the next. The row itself is 6 units lower, 60 instead of 66, which
// leaves a gap between neighbours.
constexpr float RowHeight = 66.0f;
const Color Field{0, 0, 0, 0.35f};

// A layout cursor: x stays fixed while y holds the place of the next row, so the order of the
// calls is the order on the screen. It keeps only a reference to the parent, which must outlive
// it.
struct Column {
    engine::SceneObject& parent;
    float x;
    float y = -200.0f;

    // Places a row at the cursor, then moves the cursor down: the first three rows land at -200,
    // -266 and -332. The row object gets the suffix "Row" so that the control inside it can carry
    // the plain name.
    engine::SceneObject& Row(const std::string& name, const std::string& label) {
        engine::SceneObject& row = UiKit::Rect(parent, name + "Row", Top, {x, y}, {520, RowHeight - 6});
        y -= RowHeight;
        engine::SceneObject& caption = UiKit::Rect(row, "Caption", Left, {0, 0}, {250, RowHeight}, {0, 0.5f});
        UiKit::AddText(caption, label, 30, Rgb(200, 220, 255), Text::Alignment::MiddleLeft).outline = 0.0f;
        return row;
    }
    // The caption takes 0 to 250 of the 520-unit row and the box 260 to 510, so the two never
    // overlap. The returned field lives in the scene and not in the Column, so its address stays
    // usable after the column is gone.
    engine::InputField& Input(const std::string& name, const std::string& label) {
        engine::SceneObject& row = Row(name, label);
        engine::SceneObject& box = UiKit::Rect(row, name, Left, {260, 0}, {250, RowHeight - 10}, {0, 0.5f});
        auto& back = UiKit::AddPanel(box, Field, 12.0f);
        back.raycastTarget = true;
        auto& field = box.AddComponent<engine::InputField>();
        field.targetGraphic = &back;
        field.characterLimit = 16;
        // Inset by 12 units on the left; with a width of 230 it ends at 242, inside the 250-unit
        // box.
        engine::SceneObject& text = UiKit::Rect(box, "Text", Left, {12, 0}, {230, RowHeight}, {0, 0.5f});
        field.textComponent =
            &UiKit::AddText(text, "", 32, engine::colors::White, Text::Alignment::MiddleLeft);
        return field;
    }
    // Uses the same row and left edge as Input, but with a square box of 56 units, which fits the
    // row's height of 60. The tick is the toggle's graphic and the box its target graphic, so the
    // two stay separate objects.
    engine::Toggle& Switch(const std::string& name, const std::string& label) {
        engine::SceneObject& row = Row(name, label);
        engine::SceneObject& box = UiKit::Rect(row, name, Left, {260, 0}, {56, 56}, {0, 0.5f});
        auto& back = UiKit::AddPanel(box, Rgb(200, 200, 210), 10.0f);
        back.raycastTarget = true;
        auto& toggle = box.AddComponent<engine::Toggle>();
        toggle.targetGraphic = &back;
        toggle.graphic = &UiKit::AddText(UiKit::Rect(box, "Check", {0.5f, 0.5f}, {0, 0}, {56, 56}), "✓", 46,
                                         WidgetKit::Go);
        return toggle;
    }
    // A plain text where Input would put its box. It has no field component, so the user cannot
    // edit it.
    engine::Text& Value(const std::string& name, const std::string& label) {
        engine::SceneObject& row = Row(name, label);
        engine::SceneObject& text = UiKit::Rect(row, name, Left, {260, 0}, {250, RowHeight}, {0, 0.5f});
        return UiKit::AddText(text, "", 32, engine::colors::White, Text::Alignment::MiddleLeft);
    }
};

// Connects the end of an edit to a member function of the screen. The entered string is dropped
// and the handler is called without arguments. The listener holds a Ref, so an event that arrives
// after the screen is gone does nothing.
template <class F>
void OnEnd(engine::InputField& field, tovira::DebugScreen& screen, F handler) {
    engine::Ref<tovira::DebugScreen> ref(&screen);
    field.onEndEdit.AddListener([ref, handler](const std::string&) {
        if (tovira::DebugScreen* s = ref.Get()) (s->*handler)();
    });
}

// The title, over a plain back, and the way out.
void AddHeader(engine::SceneObject& canvas, DebugScreen& screen) {
    WidgetKit::Shield(canvas, "Back", Rgb(24, 28, 40));
    WidgetKit::Label(canvas, "Title", Top, {0, -90}, {800, 100}, "debug", 72, WidgetKit::Gold);
    engine::Button& back =
        WidgetKit::Button(canvas, "DebugBack", {0, 1}, {120, -90}, {180, 100}, Rgb(90, 90, 110), "close", 36);
    // OnClick deduces one type from both the target and the handler. OnExit is named through
    // ScreenBase, so the target is cast to the same type; a plain DebugScreen pointer would give
    // two conflicting deductions.
    WidgetKit::OnClick(back, static_cast<ScreenBase*>(&screen), &ScreenBase::OnExit);
}

// The left column: the play's tunable values and the version check's.
void AddPlayColumn(engine::SceneObject& canvas, DebugScreen& screen) {
    // Only the parent and x are given; y keeps its default of -200, so both columns start at the
    // same height.
    Column left{canvas, -270.0f};
    screen.randomSeedInput = &left.Input("RandomSeedInput", "RandomSeed");
    screen.playerSpeedInput = &left.Input("PlayerSpeedInput", "PlayerMaxSpeed");
    screen.enemySpeedInput = &left.Input("EnemySpeedInput", "EnemyMaxSpeed");
    screen.enemyRockAttackMode = &left.Switch("EnemyRockAttack", "EnemyRockAttack");
    screen.bombSpeedInput = &left.Input("BombSpeedInput", "BombSpeed");
    screen.playerSuperBombCountInput = &left.Input("SuperBombCountInput", "SuperBombItems");
    // The loop index goes into the name, the caption and the position in the list, so entry 2
    // belongs to EnemyBombInterval2. The order of these calls matters for that reason.
    for (int i = 0; i < 4; ++i)
        screen.enemyBombIntervalInput.emplace_back(
            &left.Input("EnemyBombInterval" + std::to_string(i), "EnemyBomb " + std::to_string(i)));
    screen.currentVersionInput = &left.Input("CurrentVersionInput", "DebugVersion");
    screen.requireForceUpdate = &left.Switch("RequireForceUpdate", "ForceUpdate");
}

// The right column: the saved values, the changeable ones written as their field is left.
void AddSavedColumn(engine::SceneObject& canvas, DebugScreen& screen) {
    Column right{canvas, 270.0f};
    engine::InputField& coin = right.Input("CoinInput", "Coin");
    OnEnd(coin, screen, &DebugScreen::OnCoinInput);
    screen.coinInput = &coin;
    engine::InputField& getCoin = right.Input("GetCoinInput", "Coins to count");
    OnEnd(getCoin, screen, &DebugScreen::OnGetCoinInput);
    screen.getcoinInput = &getCoin;
    engine::InputField& heart = right.Input("PlusHeartInput", "HeartItems");
    OnEnd(heart, screen, &DebugScreen::OnPlusHeartInput);
    screen.plusHeartInput = &heart;
    engine::InputField& cannon = right.Input("SuperCannonInput", "SuperCannon");
    OnEnd(cannon, screen, &DebugScreen::OnSuperCannonInput);
    screen.superCannonInput = &cannon;
    engine::InputField& hiscore = right.Input("HiScoreInput", "HiScore");
    OnEnd(hiscore, screen, &DebugScreen::OnHiScoreInput);
    screen.hiscoreInput = &hiscore;
    // The column's length depends on the ship count: with N ships it has 8 + N rows, the last at
    // -200 - (7 + N) * 66. For N = 7 that is -1124, still above the language row at -1200; a
    // larger count needs the lower parts moved.
    for (int i = 0; i < GameConst::UserShipMax; ++i)
        screen.shipLevelInput.emplace_back(
            &right.Input("ShipLevel" + std::to_string(i), "Ship " + std::to_string(i)));
    screen.remoteConfigVersion = &right.Value("RemoteVersion", "RemoteVersion");
    screen.appUpdateOffVersion = &right.Value("UpdateOffVersion", "UpdateOff");
    engine::Toggle& reminders = right.Switch("RemindersToggle", "Reminders");
    engine::Ref<DebugScreen> ref(&screen);
    // The toggle's event carries a bool, so OnEnd does not fit here. The new state is not passed
    // on to the handler.
    reminders.onValueChanged.AddListener([ref](bool) {
        if (DebugScreen* s = ref.Get()) s->OnRemindersToggle();
    });
    screen.reminders = &reminders;
}

// The language list, display only, under the columns.
void AddLanguageList(engine::SceneObject& canvas, DebugScreen& screen) {
    engine::SceneObject& languageRow = UiKit::Rect(canvas, "Language", Top, {0, -1200}, {1000, 70});
    UiKit::AddText(UiKit::Rect(languageRow, "Caption", Left, {0, 0}, {300, 70}, {0, 0.5f}), "Language", 30,
                   Rgb(200, 220, 255), Text::Alignment::MiddleLeft)
        .outline = 0.0f;
    engine::SceneObject& drop =
        UiKit::Rect(languageRow, "LanguageList", Left, {300, 0}, {400, 64}, {0, 0.5f});
    auto& dropBack = UiKit::AddPanel(drop, Field, 12.0f);
    dropBack.raycastTarget = true;
    auto& dropdown = drop.AddComponent<engine::Dropdown>();
    dropdown.targetGraphic = &dropBack;
    dropdown.captionText = &UiKit::AddText(UiKit::Rect(drop, "Caption", Left, {12, 0}, {380, 64}, {0, 0.5f}),
                                           "", 32, engine::colors::White, Text::Alignment::MiddleLeft);
    screen.language = &dropdown;
    using L = engine::SystemLanguage;
    screen.languages = {L::Japanese, L::English,    L::ChineseSimplified, L::ChineseTraditional,
                        L::Korean,   L::Indonesian, L::Portuguese,        L::Spanish};
}

// The log console: every log line from the moment the screen opened.
void AddConsole(engine::SceneObject& canvas) {
    // Anchor and pivot are both at the bottom centre, so it covers 40 to 640 units from the lower
    // edge. At the reference height of 1920 its top is 1280 below the upper edge, under the
    // language row.
    engine::SceneObject& console = UiKit::Rect(canvas, "Console", {0.5f, 0}, {0, 40}, {1020, 600}, {0.5f, 0});
    UiKit::AddPanel(console, Color(0, 0, 0, 0.6f), 16.0f);
    engine::SceneObject& lines = UiKit::Rect(console, "Lines", {0.5f, 0.5f}, {0, 0}, {990, 570});
    // Aligned to the lower left, so the last lines sit at the bottom of the console.
    auto& text = UiKit::AddText(lines, "", 26, engine::colors::White, Text::Alignment::LowerLeft);
    text.horizontalOverflow = Text::HorizontalOverflow::Wrap;
    text.outline = 0.0f;
    text.fontStyle = Text::FontStyle::Normal;
    lines.AddComponent<CatchLog>();
}

}  // namespace

engine::Template DebugScreenTemplate::Template() {
    return engine::Template(Name, [](engine::SceneObject& root) {
        auto& screen = root.AddComponent<DebugScreen>();
        engine::SceneObject& canvas = root.GetScene().CreateObject("DebugCanvas", &root.GetTransform());
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>().sortingOrder = 10;
        AddHeader(canvas, screen);
        AddPlayColumn(canvas, screen);
        AddSavedColumn(canvas, screen);
        AddLanguageList(canvas, screen);
        AddConsole(canvas);
    });
}

}  // namespace tovira::content
