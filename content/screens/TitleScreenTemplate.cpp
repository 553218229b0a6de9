/*
 * Builds the title: a small 3D world with a row of ships, and over it a canvas with the header,
 * ship browser, shop, start button and dialogs. The template first adds the TitleScreen and
 * ShipSelect components to the root, then passes them to the builder functions, which store
 * pointers to the widgets in them and route button presses back to their methods. Stacking follows
 * the order of creation, so the coin count, the barriers and the dialogs come after the main
 * screen. Much of what is built starts inactive and waits for those components to show it.
 */
#include "content/screens/TitleScreenTemplate.h"

#include <string>

#include "content/display/HudSprites.h"
#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "content/screens/SettingsDialogTemplate.h"
#include "content/ships/ShipModels.h"
#include "content/ships/ShipTable.h"
#include "content/sound/TitleSounds.h"
#include "content/world/WorldLooks.h"
#include "engine/audio/SoundSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayout.h"
#include "game/field/LampController.h"
#include "game/presentation/RollAnimation.h"
#include "game/presentation/TweenAlpha.h"
#include "game/presentation/TweenMove.h"
#include "game/presentation/TweenScale.h"
#include "game/screens/AboutDialog.h"
#include "game/screens/AutoDisable.h"
#include "game/screens/ShipInformationDialog.h"
#include "game/screens/ShipItem.h"
#include "game/screens/ShipSelect.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/ToggleButton.h"

namespace tovira::content {

using engine::Color;
using engine::Rgb;
using engine::Text;
using glm::vec2;
using glm::vec3;

namespace {

// Anchors are fractions of the parent, with (0, 0) at the bottom left. Offsets are added to them,
// so a widget at TopRight needs negative x and y to lie inside the screen.
constexpr vec2 Top{0.5f, 1}, TopLeft{0, 1}, TopRight{1, 1}, Centre{0.5f, 0.5f}, Bottom{0.5f, 0},
    BottomLeft{0, 0}, BottomRight{1, 0};
const Color Dim{0.02f, 0.04f, 0.12f, 0.6f};
const Color Panel{0.04f, 0.08f, 0.2f, 0.55f};

void Pulse(engine::SceneObject& o, float to, float time) {
    auto& t = o.AddComponent<TweenScale>();
    t.playOnAwake = true;
    t.scale = to;
    t.time = time;
    t.isLoop = true;
    // Ping-pong runs the scale back to its start instead of jumping there, and the sine easing
    // slows it at both ends, so the turn is not seen as a jerk.
    t.loopPingPong = true;
    t.easeType = engine::Ease::Type::EaseInOutSine;
}

// A dialog: a dimming backdrop that takes every press, a card, and a fade group.
engine::SceneObject& DialogRoot(engine::SceneObject& canvas, const char* name) {
    engine::SceneObject& root = UiKit::Stretch(canvas, name);
    root.AddComponent<engine::CanvasGroup>();
    // The backdrop is the root's first child, so the card a caller adds afterwards stacks above it
    // and its buttons stay within reach.
    WidgetKit::Shield(root, "Backdrop", Dim);
    return root;
}

// The world the ship row floats in: the sunset look, a calm sea and the sun.
void World(engine::SceneObject& root, ShipSelect& select, const std::vector<ShipInfo>& table) {
    // High enough, with the ships' size below, that the tallest mast stays under the BEST pill.
    engine::SceneObject& camera = SceneKit::Child(root, "TitleCamera", {0, 1.35f, -9.0f}, {9, 0, 0});
    camera.AddComponent<engine::Camera>().fieldOfView = 40.0f;
    engine::SceneObject& sun = SceneKit::Child(root, "TitleLight", {0, 10, 0}, {40, -30, 0});
    auto& light = sun.AddComponent<engine::Light>();
    light.intensity = 0.8f;
    auto looks = WorldLooks::Make();
    // The sunset look is picked by position, so the order in which WorldLooks::Make() returns its
    // looks matters here.
    const auto& look = looks[2];
    light.color = look.lightColor;
    // These Environment fields are static and not tied to this root. They stay as set here after
    // the title is gone, until other code sets them again.
    engine::Environment::skyMaterial = look.skybox;
    engine::Environment::fogColor = look.fogColor;
    engine::Environment::fog = true;
    engine::Environment::fogDensity = 0.03f;
    auto plane = ContentCache::Get<engine::Mesh>("mesh/title-sea", [] {
        return engine::MeshBuilder()
            .Plane({60, 60}, {8, 8}, engine::colors::White, engine::MeshBuilder::Place({0, 0, 0}), {15, 15})
            .Build("title-sea");
    });
    // The plane is 60 deep and centred at z 20, so it runs from -10 to 50. Its near edge is behind
    // the camera, which stands at z -9, and does not show.
    engine::SceneObject& sea = SceneKit::Child(root, "Sea", {0, 0, 20});
    SceneKit::AddMesh(sea, plane, look.sea);

    // The carrier slides the row; each model turns slowly on its own spot.
    engine::SceneObject& row = SceneKit::Child(root, "Ships", {0, 0, 0});
    auto& move = row.AddComponent<TweenMove>();
    move.time = 0.35f;
    move.easeType = engine::Ease::Type::EaseOutCubic;
    select.ships = &move;
    // The id picks the model, the place in the row and the line of the ship table, so the table
    // needs at least ShipModels::Count lines in the same order as the models. The entries are
    // pushed in id order too, which keeps shipInfo in step with them.
    for (int id = 0; id < ShipModels::Count; ++id) {
        const auto m = ShipModels::Get(id);
        // Ship id stands at id times shipPitch, so sliding the row by minus that distance brings
        // the ship before the camera at x 0. The pitch is taken from ShipSelect so that both sides
        // use one value.
        engine::SceneObject& model =
            SceneKit::Child(row, "ShipModel" + std::to_string(id), {id * ShipSelect::shipPitch, 0, 0});
        // Three nested objects keep the jobs apart: the outer one holds the place and is switched
        // on and off, this one turns, and the body below carries the scale. Turning the outer one
        // instead would mix the spin with its place in the row.
        engine::SceneObject& spin = SceneKit::Child(model, "Turn", {0, 0, 0}, {0, 35, 0});
        spin.AddComponent<RollAnimation>().rollSpeed = {0, 0.4f, 0};
        // Brings ships of different lengths to one size on screen. A model 2.9 long gets a scale
        // of 0.5 and is drawn 1.45 long. Below 0.8 the divisor stops shrinking, so a model 0.5
        // long gets about 1.81 and is drawn about 0.9 long; this also rules out a division by
        // zero.
        const float scale = 1.45f / std::max(m->length, 0.8f);
        engine::SceneObject& body = SceneKit::Child(spin, "Body", {0, 0, 0}, {0, 0, 0}, vec3(scale));
        SceneKit::AddMesh(body, m->body, SceneKit::VertexColourMaterial());
        // The wheels are children of the body, so their positions are in the model's own units and
        // they follow its scale and its turning.
        for (const vec3& p : m->wheelPositions) {
            engine::SceneObject& wheel = SceneKit::Child(body, "Wheel", p);
            SceneKit::AddMesh(wheel, m->wheel, SceneKit::VertexColourMaterial());
            wheel.AddComponent<RollAnimation>().rollSpeed = {2.0f, 0, 0};
        }
        // The ship's lantern, in its own colour.
        engine::SceneObject& lamp = SceneKit::Child(body, "Lantern", m->hpPos * 0.8f);
        SceneKit::AddSprite(lamp, EffectSprites::Glow(), table[static_cast<std::size_t>(id)].lampColor, true);
        // This multiplies with the body's scale: on a body scaled by 0.5 the glow ends up at 0.25.
        lamp.GetTransform().SetLocalScale(vec3(0.5f));
        model.SetActive(false);
        // The table is shared and const, so the entry is copied before the model of this screen is
        // written into it.
        ShipInfo info = table[static_cast<std::size_t>(id)];
        info.model = &model;
        select.shipInfo.push_back(info);
    }
}

ShipItem& Item(engine::SceneObject& parent, int id, vec2 position) {
    // The button's own image serves as the frame. It is 300 by 230 and the face over it 284 by
    // 214, so a border of 8 shows on each side, and frameImage gives the item access to it.
    engine::Button& button = WidgetKit::Button(parent, "ShipItem" + std::to_string(id), Centre, position,
                                               {300, 230}, Color(1, 1, 1, 0.5f), "");
    engine::SceneObject& o = button.Owner();
    auto& item = o.AddComponent<ShipItem>();
    item.frameImage = o.GetComponent<engine::Image>();
    engine::SceneObject& face = UiKit::Rect(o, "Face", Centre, {0, 0}, {284, 214});
    UiKit::AddPanel(face, Rgb(20, 50, 110), 60.0f);
    engine::SceneObject& icon = UiKit::Rect(o, "Icon", Centre, {-70, 30}, {110, 110});
    // Item 0 is the heart and item 1 the super bomb, matching the order in which AddItems creates
    // them.
    UiKit::AddImage(icon, id == 0 ? EffectSprites::Heart() : HudSprites::SuperBomb());
    engine::SceneObject& count = UiKit::Rect(o, "Count", Centre, {50, 30}, {150, 100});
    item.countText = &UiKit::AddText(count, "+1", 72, engine::colors::White);
    engine::SceneObject& coin = UiKit::Rect(o, "Coin", Centre, {-60, -62}, {56, 56});
    UiKit::AddImage(coin, HudSprites::Coin());
    engine::SceneObject& price = UiKit::Rect(o, "Price", Centre, {30, -62}, {150, 70});
    item.priceText = &UiKit::AddText(price, "0", 52, WidgetKit::Gold);
    // Within the item's corner, clear of the guide line above the items.
    engine::SceneObject& check = UiKit::Rect(o, "Selected", TopRight, {-20, -20}, {80, 80});
    UiKit::AddPanel(check, WidgetKit::Go, 40.0f, engine::Image::Shape::Circle);
    UiKit::AddText(UiKit::Rect(check, "Mark", Centre, {0, 0}, {80, 80}), "✓", 56, engine::colors::White);
    item.selectImage = &check;
    // Over the button and taking its presses while the item cannot be afforded.
    engine::SceneObject& mask = UiKit::Rect(o, "Disabled", Centre, {0, 0}, {300, 230});
    // Made last so that it covers the rest of the item. It has to be a raycast target, or presses
    // would go through to the button beneath it.
    UiKit::AddPanel(mask, Color(0.1f, 0.1f, 0.12f, 0.65f), 69.0f).raycastTarget = true;
    item.disableMask = &mask;
    WidgetKit::OnClick(button, &item, &ShipItem::OnSelect);
    return item;
}

// The name of the game and the best score, at the top.
void AddHeader(engine::SceneObject& ui, TitleScreen& title) {
    // Below the corner buttons and between them.
    engine::SceneObject& logo = UiKit::Rect(ui, "Logo", Top, {0, -215}, {1000, 200});
    UiKit::AddText(logo, "TOVIRA", 160, WidgetKit::Gold).outline = 8.0f;
    engine::SceneObject& best = UiKit::Rect(ui, "Best", Top, {0, -380}, {560, 120});
    UiKit::AddPanel(best, Panel, 60.0f);
    WidgetKit::Label(best, "Caption", {0, 0.5f}, {150, 0}, {260, 100}, "best_score", 44, Rgb(255, 235, 150));
    // The caption hangs from the left edge and the score from the right. In the 560 wide pill the
    // caption takes 20 to 280 and the score 280 to 540, so they meet in the middle; widening
    // either makes them overlap.
    engine::SceneObject& score = UiKit::Rect(best, "Score", {1, 0.5f}, {-150, 0}, {260, 100});
    title.score = &UiKit::AddText(score, "0", 72, engine::colors::White);
}

// Sound, top left; about and ranking, top right.
void AddCornerButtons(engine::SceneObject& ui, TitleScreen& title) {
    engine::Button& sound = WidgetKit::Button(ui, "SoundButton", TopLeft, {100, -100}, {130, 130}, Panel, "");
    auto& toggle = sound.Owner().AddComponent<ToggleButton>();
    engine::SceneObject& on = UiKit::Rect(sound.Owner(), "On", Centre, {0, 0}, {120, 120});
    UiKit::AddImage(on, HudSprites::Speaker());
    engine::SceneObject& off = UiKit::Rect(sound.Owner(), "Off", Centre, {0, 0}, {120, 120});
    UiKit::AddImage(off, HudSprites::MutedSpeaker());
    toggle.onObject = &on;
    toggle.offObject = &off;
    // No click listener is added here; the title gets the toggle itself and works through it.
    title.soundButton = &toggle;
    engine::Button& about =
        WidgetKit::Button(ui, "AboutButton", TopRight, {-100, -100}, {130, 130}, Panel, "");
    UiKit::AddText(UiKit::Rect(about.Owner(), "Mark", Centre, {0, 0}, {120, 120}), "?", 80,
                   engine::colors::White);
    WidgetKit::OnClick(about, &title, &TitleScreen::OnAboutButton);
    // The ranking button stands 150 to the left of the about button; both are 130 wide, which
    // leaves 20 between them.
    engine::Button& ranking =
        WidgetKit::Button(ui, "RankingButton", TopRight, {-250, -100}, {130, 130}, Panel, "");
    UiKit::AddText(UiKit::Rect(ranking.Owner(), "Mark", Centre, {0, 0}, {120, 120}), "★", 80,
                   WidgetKit::Gold);
    WidgetKit::OnClick(ranking, &title, &TitleScreen::OnRankingButton);
    engine::Button& settings =
        WidgetKit::Button(ui, "SettingsButton", BottomRight, {-90, 90}, {120, 120}, Panel, "");
    UiKit::AddText(UiKit::Rect(settings.Owner(), "Mark", Centre, {0, 0}, {110, 110}), "⚙", 70,
                   engine::colors::White);
    WidgetKit::OnClick(settings, &title, &TitleScreen::OnSettingsButton);
}

// The ship select: arrows beside the ship, the lamps and the ship's details under it.
void AddShipBrowser(engine::SceneObject& ui, ShipSelect& select) {
    engine::Button& left = WidgetKit::Button(ui, "ArrowLeft", Centre, {-430, 180}, {150, 190}, Panel, "");
    UiKit::AddText(UiKit::Rect(left.Owner(), "Mark", Centre, {0, 0}, {140, 180}), "◀", 90,
                   engine::colors::White);
    engine::Button& right = WidgetKit::Button(ui, "ArrowRight", Centre, {430, 180}, {150, 190}, Panel, "");
    UiKit::AddText(UiKit::Rect(right.Owner(), "Mark", Centre, {0, 0}, {140, 180}), "▶", 90,
                   engine::colors::White);
    // OnChangeShip takes a step, so the arrows use small listeners of their own instead of
    // WidgetKit::OnClick. A step of -1 goes towards lower ids, which stand further left in the
    // row.
    engine::Ref<ShipSelect> s(&select);
    left.onClick.AddListener([s] {
        if (ShipSelect* p = s.Get()) p->OnChangeShip(-1);
    });
    right.onClick.AddListener([s] {
        if (ShipSelect* p = s.Get()) p->OnChangeShip(1);
    });
    // The whole button objects are handed over, so hiding one takes its arrow mark along.
    select.arrowShipLeft = &left.Owner();
    select.arrowShipRight = &right.Owner();

    engine::SceneObject& lamps = UiKit::Rect(ui, "Lamps", Centre, {0, -60}, {600, 40});
    auto& lampRow = lamps.AddComponent<LampController>();
    // Only the recipe for one lamp is given here; the controller makes the lamps, and the layout
    // below spaces them. At 34 wide with gaps of 24, ten lamps take 556 of the 600 units and an
    // eleventh would go past them.
    lampRow.item = engine::Template("Lamp", [](engine::SceneObject& lamp) {
        lamp.AddComponent<engine::RectTransform>().sizeDelta = {34, 34};
        UiKit::AddPanel(lamp, engine::colors::White, 17.0f, engine::Image::Shape::Circle);
    });
    lamps.AddComponent<engine::HorizontalLayout>().spacing = 24.0f;
    select.lampController = &lampRow;

    engine::Button& info = WidgetKit::Button(ui, "InfoButton", Centre, {380, -60}, {110, 110}, Panel, "");
    UiKit::AddText(UiKit::Rect(info.Owner(), "Mark", Centre, {0, 0}, {100, 100}), "i", 70,
                   engine::colors::White);
    WidgetKit::OnClick(info, &select, &ShipSelect::OnShipInformationOpen);
}

// Coins held.
void AddWallet(engine::SceneObject& ui, ShipSelect& select) {
    engine::SceneObject& wallet = UiKit::Rect(ui, "Wallet", Centre, {0, -170}, {460, 110});
    UiKit::AddPanel(wallet, Panel, 55.0f);
    UiKit::AddImage(UiKit::Rect(wallet, "Coin", {0, 0.5f}, {70, 0}, {90, 90}), HudSprites::Coin());
    engine::SceneObject& coins = UiKit::Rect(wallet, "Coins", {0, 0.5f}, {270, 0}, {320, 100});
    select.coinText = &UiKit::AddText(coins, "0", 72, WidgetKit::Gold);
}

// A ship not owned yet: its price and the buy button, or what is missing.
void AddPurchase(engine::SceneObject& ui, ShipSelect& select) {
    // This button takes up the same part of the screen as the items panel: it spans -255 to -425
    // from the centre, and the panel -230 to -610. The two are meant for different ships, unowned
    // and owned, and must not be shown together.
    engine::Button& buy =
        WidgetKit::Button(ui, "BuyButton", Centre, {0, -340}, {620, 170}, Rgb(230, 120, 30), "");
    WidgetKit::Label(buy.Owner(), "Caption", {0, 0.5f}, {160, 0}, {280, 150}, "buy", 64,
                     engine::colors::White);
    UiKit::AddImage(UiKit::Rect(buy.Owner(), "Coin", {1, 0.5f}, {-250, 0}, {80, 80}), HudSprites::Coin());
    engine::SceneObject& price = UiKit::Rect(buy.Owner(), "Price", {1, 0.5f}, {-110, 0}, {200, 150});
    select.priceText = &UiKit::AddText(price, "0", 70, engine::colors::White);
    WidgetKit::OnClick(buy, &select, &ShipSelect::OnBuyButton);
    select.buyButton = &buy;
    // Lies just under the buy button: the button ends at -425 and this text begins at -430.
    engine::Text& shortage = WidgetKit::Label(ui, "Shortage", Centre, {0, -470}, {900, 80}, "shortage_coin",
                                              46, Rgb(255, 140, 120));
    select.shortageCoinMessage = &shortage.Owner();
    engine::Text& bought =
        WidgetKit::Label(ui, "BuyNow", Centre, {0, 420}, {900, 140}, "buy_now", 110, WidgetKit::Gold);
    // The pop takes 0.4 seconds and the message stays for 1.6, so it stands at full size for about
    // 1.2 seconds. A time shorter than the pop would cut it off.
    bought.Owner().AddComponent<AutoDisable>().time = 1.6f;
    auto& pop = bought.Owner().AddComponent<TweenScale>();
    pop.playOnAwake = true;
    pop.useStartScale = true;
    pop.startScale = 0.3f;
    pop.scale = 1.0f;
    pop.time = 0.4f;
    // This easing runs a little past the final scale of 1 and settles back, which gives the
    // message its bounce.
    pop.easeType = engine::Ease::Type::EaseOutBack;
    bought.Owner().SetActive(false);
    select.buyNow = &bought.Owner();
}

// An owned ship: the guide, the two items and what they cost.
void AddItems(engine::SceneObject& ui, ShipSelect& select) {
    engine::SceneObject& items = UiKit::Rect(ui, "Items", Centre, {0, -420}, {1000, 380});
    // The three guides are laid on the same spot, so only one may be visible at a time. Their
    // position in this array is the index ShipSelect finds them under in guideText, so the order
    // must stay.
    const char* guides[] = {"guide_choose", "guide_short", "guide_chosen"};
    for (std::size_t g = 0; g < 3; ++g)
        select.guideText[g] = &WidgetKit::Label(items, "Guide" + std::to_string(g), Centre, {0, 174},
                                                {980, 70}, guides[g], 42, engine::colors::White)
                                   .Owner();
    // Pushed in id order, so an item's index in shipItems equals its id. The centres are 340 apart
    // and the items 300 wide, which leaves a gap of 40.
    select.shipItems.push_back(&Item(items, 0, {-170, 10}));
    select.shipItems.push_back(&Item(items, 1, {170, 10}));
    engine::SceneObject& change = UiKit::Rect(items, "CoinChange", Centre, {0, -150}, {980, 70});
    select.coinChange = &UiKit::AddText(change, "", 44, Rgb(255, 235, 150));
    // The common parent is handed over, so hiding it takes the guides, both items and the coin
    // text away at once.
    select.shipItemShow = &items;
}

// Start, at the bottom, with a shine that breathes; under it the version and the debug button.
void AddFooter(engine::SceneObject& ui, TitleScreen& title, ShipSelect& select) {
    engine::Button& start =
        WidgetKit::Button(ui, "StartButton", Bottom, {0, 250}, {640, 200}, WidgetKit::Go, "start", 96);
    // Larger than the button by 30 on each side, so the glow shows around its edge. It is a
    // separate child so that the pulse moves only the shine and leaves the button and its caption
    // at rest.
    engine::SceneObject& shine = UiKit::Rect(start.Owner(), "Shine", Centre, {0, 0}, {700, 260});
    // The rectangle is much wider than it is high; keeping the picture's proportions would stop
    // the glow from filling it.
    UiKit::AddImage(shine, EffectSprites::Glow(), Color(1, 1, 0.7f, 0.35f)).preserveAspect = false;
    Pulse(shine, 1.08f, 0.6f);
    WidgetKit::OnClick(start, &select, &ShipSelect::OnStartButton);
    select.startButton = &start;
    select.uIShine = &shine;

    engine::SceneObject& version = UiKit::Rect(ui, "Version", Bottom, {0, 70}, {800, 60});
    title.version = &UiKit::AddText(version, "", 36, Color(1, 1, 1, 0.8f));
    engine::Button& debug =
        WidgetKit::Button(ui, "DebugButton", BottomLeft, {110, 80}, {180, 80}, Rgb(120, 40, 40), "debug", 36);
    WidgetKit::OnClick(debug, &title, &TitleScreen::OnDebugButton);
    // The object is kept, not just the button, so that the title can hide it altogether.
    title.debugButton = &debug.Owner();
}

// The coins of the last play, counted into the total; a press skips the count.
void AddCoinCount(engine::SceneObject& canvas, ShipSelect& select) {
    engine::SceneObject& count = UiKit::Stretch(canvas, "CoinCount");
    // The skip button doubles as the dimming backdrop. At 3000 by 3000 it is meant to reach past
    // the edges of the canvas, so that a press beside the card skips as well. The card is made
    // after it and stacks on top.
    engine::Button& skip = WidgetKit::Button(count, "CoinCountSkip", Centre, {0, 0}, {3000, 3000}, Dim, "");
    WidgetKit::OnClick(skip, &select, &ShipSelect::OnGetCoinActionSkip);
    engine::SceneObject& card = WidgetKit::Card(count, "Card", {0, 200}, {800, 420});
    WidgetKit::Label(card, "Caption", Top, {0, -80}, {740, 90}, "coins_won", 56, WidgetKit::Ink);
    UiKit::AddImage(UiKit::Rect(card, "Coin", Centre, {-170, -20}, {120, 120}), HudSprites::Coin());
    engine::SceneObject& won = UiKit::Rect(card, "Won", Centre, {60, -20}, {360, 140});
    select.getCoinText = &UiKit::AddText(won, "0", 110, WidgetKit::Gold);
    WidgetKit::Label(card, "Hint", Bottom, {0, 50}, {740, 60}, "tap_to_skip", 36, WidgetKit::Ink);
    count.SetActive(false);
    select.getCoinAction = &count;
}

// The barriers: while shown, the buttons behind them take nothing.
void AddBarriers(engine::SceneObject& canvas, TitleScreen& title, ShipSelect& select) {
    // ShipSelect and TitleScreen each get a barrier of their own, so one can lower its barrier
    // without lifting the block the other still needs. Both are fully transparent. They come after
    // the main screen and before the dialogs, so an open dialog can still be used while a barrier
    // is up.
    engine::SceneObject& shipBarrier = WidgetKit::Shield(canvas, "ShipSelectBarrier", Color(0, 0, 0, 0));
    shipBarrier.SetActive(false);
    select.barrier = &shipBarrier;
    engine::SceneObject& titleBarrier = WidgetKit::Shield(canvas, "TitleBarrier", Color(0, 0, 0, 0));
    titleBarrier.SetActive(false);
    title.barrier = &titleBarrier;
}

void AddAboutDialog(engine::SceneObject& canvas, TitleScreen& title) {
    engine::SceneObject& root = DialogRoot(canvas, "AboutDialog");
    auto& dialog = root.AddComponent<AboutDialog>();
    // The blocks of this card are stacked by hand with little room between them: the how-to-play
    // heading ends at 250 and its text begins at 245. A longer text that needs more height means
    // moving what lies below it.
    engine::SceneObject& card = WidgetKit::Card(root, "Card", {0, 0}, {900, 1340});
    WidgetKit::Label(card, "Title", Top, {0, -90}, {800, 120}, "about_title", 80, WidgetKit::Ink);
    WidgetKit::Label(card, "Body", Centre, {0, 420}, {840, 170}, "about_body", 36, WidgetKit::Ink);
    WidgetKit::Label(card, "HowToPlayTitle", Centre, {0, 290}, {800, 80}, "how_to_play", 52, WidgetKit::Sea)
        .outline = 0.0f;
    WidgetKit::Label(card, "HowToPlay", Centre, {0, 100}, {840, 290}, "how_to_play_body", 36, WidgetKit::Ink);
    engine::SceneObject& version = UiKit::Rect(card, "Version", Centre, {0, -110}, {780, 70});
    dialog.version = &UiKit::AddText(version, "", 44, WidgetKit::Sea);
    dialog.version->outline = 0.0f;
    engine::Button& privacy = WidgetKit::Button(card, "PrivacyButton", Centre, {0, -230}, {640, 120},
                                                WidgetKit::Sea, "privacy_policy", 48);
    WidgetKit::OnClick(privacy, &dialog, &AboutDialog::OnPrivacyPolicy);
    engine::SceneObject& notice = UiKit::Rect(card, "BrowserNotice", Centre, {0, -360}, {840, 110});
    dialog.browserNotice = &UiKit::AddText(notice, "", 30, Rgb(170, 40, 30));
    dialog.browserNotice->outline = 0.0f;
    engine::Button& close =
        WidgetKit::Button(card, "AboutClose", Bottom, {0, 100}, {400, 130}, Rgb(90, 90, 110), "close", 52);
    // OnClose is a method of DialogBase, so the dialog is passed as that type for the pointer and
    // the method to match.
    WidgetKit::OnClick(close, static_cast<DialogBase*>(&dialog), &DialogBase::OnClose);
    root.SetActive(false);
    title.aboutDialog = &dialog;
}

// One row of the ship details: a caption on the left and its value on the right.
Text& DetailRow(engine::SceneObject& card, const std::string& name, const char* caption, float y) {
    // From the card's centre the caption covers -380 to -20 and the value 0 to 360, so a gap of 20
    // stays between them. The value starts blank and is returned for the dialog to fill.
    WidgetKit::Label(card, name + "Caption", Centre, {-200, y}, {360, 80}, caption, 46, WidgetKit::Sea,
                     Text::Alignment::MiddleLeft);
    engine::SceneObject& value = UiKit::Rect(card, name, Centre, {180, y}, {360, 80});
    Text& text = UiKit::AddText(value, "", 56, WidgetKit::Ink, Text::Alignment::MiddleRight);
    text.outline = 0.0f;
    return text;
}

void AddShipInformationDialog(engine::SceneObject& canvas, ShipSelect& select) {
    engine::SceneObject& root = DialogRoot(canvas, "ShipInformationDialog");
    auto& dialog = root.AddComponent<ShipInformationDialog>();
    engine::SceneObject& card = WidgetKit::Card(root, "Card", {0, 0}, {900, 860});
    engine::SceneObject& name = UiKit::Rect(card, "Name", Top, {0, -100}, {800, 110});
    dialog.shipName = &UiKit::AddText(name, "", 72, WidgetKit::Ink);
    dialog.shipName->outline = 0.0f;
    dialog.price = &DetailRow(card, "Price", "info_price", 170);
    dialog.cannon = &DetailRow(card, "Cannon", "info_cannon", 60);
    WidgetKit::Label(card, "HeartsCaption", Centre, {-200, -50}, {360, 80}, "info_hearts", 46, WidgetKit::Sea,
                     Text::Alignment::MiddleLeft);
    // The hearts share the value column of the rows above. They are 64 wide and 70 apart, with
    // centres from 20 to 300, so the last one ends at 332, inside the column's 360. They are
    // stored from left to right, so showing the first few fills the row from the left. Five is the
    // most this row can show.
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject& heart =
            UiKit::Rect(card, "Heart" + std::to_string(i), Centre, {20.0f + i * 70.0f, -50}, {64, 64});
        UiKit::AddImage(heart, EffectSprites::Heart());
        dialog.hearts.emplace_back(&heart);
    }
    engine::Button& close =
        WidgetKit::Button(card, "ShipInfoClose", Bottom, {0, 110}, {400, 130}, Rgb(90, 90, 110), "close", 52);
    WidgetKit::OnClick(close, static_cast<DialogBase*>(&dialog), &DialogBase::OnClose);
    root.SetActive(false);
    select.shipInformationDialog = &dialog;
}

}  // namespace

engine::Template TitleScreenTemplate::Template() {
    return engine::Template(Name, [](engine::SceneObject& root) {
        // The root gets one sound source for each entry, in the order of the list and ahead of the
        // two screen components.
        for (const PlaySounds::Entry& e : TitleSounds::Entries())
            root.AddComponent<engine::SoundSource>(e.clip, e.loop, e.volume);
        auto& title = root.AddComponent<TitleScreen>();
        auto& select = root.AddComponent<ShipSelect>();
        const auto& table = ShipTable::Get();
        // Without a ship table the world is left out, so shipInfo stays empty and select.ships is
        // not set here, while the canvas and its widgets are still built.
        if (table) World(root, select, *table);

        engine::SceneObject& canvas = root.GetScene().CreateObject("TitleCanvas", &root.GetTransform());
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>().sortingOrder = 0;
        // The main screen goes under one object of its own, so whatever is added to the canvas
        // after it stacks above all of its widgets.
        engine::SceneObject& ui = UiKit::Stretch(canvas, "Ui");
        AddHeader(ui, title);
        AddCornerButtons(ui, title);
        AddShipBrowser(ui, select);
        AddWallet(ui, select);
        AddPurchase(ui, select);
        AddItems(ui, select);
        AddFooter(ui, title, select);

        // Over the screen, in the order they stack.
        AddCoinCount(canvas, select);
        AddBarriers(canvas, title, select);
        AddAboutDialog(canvas, title);
        AddShipInformationDialog(canvas, select);
        // Built last, so this dialog stacks above the barriers and the other dialogs.
        title.settingsDialog = &SettingsDialogTemplate::Build(canvas);
    });
}

}  // namespace tovira::content
