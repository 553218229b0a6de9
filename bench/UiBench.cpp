/*
 * Times the layout of a long console text and of a short label, one message through the log
 * console, and the search for what a press hits. Each benchmark builds its own small scene first
 * and times just the call in its loop, so objects and components cost nothing in the result. The
 * console benchmark also touches the log's global settings, which outlive its scene.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "game/screens/CatchLog.h"

namespace {

// The log console's text once it is full: `lines` coloured, time-stamped lines wrapped in a
// 1000-unit-wide rectangle.
std::string ConsoleText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text +=
            "[12:34:56:789] <color=#0ff>RM:Check SUCCESS " + std::to_string(i) + " ranking entries</color>\n";
    return text;
}

void BM_TextLayoutConsole(benchmark::State& state) {
    engine::Scene scene;
    auto& object = scene.CreateObject("console");
    auto& text = object.AddComponent<engine::Text>();
    text.fontSize = 32;
    text.richText = true;
    // This matters for the largest run: 200 lines at size 32 need about 6400 units, far more than
    // the 1800 given below.
    text.verticalOverflow = engine::Text::VerticalOverflow::Truncate;
    text.text = ConsoleText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::TextLayout::VisibleCharacterCount(text, {1000, 1800}));
    // Counts the characters of the whole text, cut off or not, so the rate is per character of
    // input.
    state.SetItemsProcessed(state.iterations() * engine::TextLayout::CharacterCount(text.text));
}
BENCHMARK(BM_TextLayoutConsole)->Arg(10)->Arg(45)->Arg(200);

// One message into a full console: stamp, colour keys, append, layout and trimming.
void BM_CatchLogMessage(benchmark::State& state) {
    // This setting belongs to the whole process, not to the scene, so it must be turned on again
    // at the end for the benchmarks that follow.
    engine::Log::SetConsoleEnabled(false);
    engine::Scene scene;
    auto& object = scene.CreateObject("console");
    // The object stays inactive until all three components are on it, so CatchLog does not start
    // before its rectangle and text exist.
    object.SetActive(false);
    object.AddComponent<engine::RectTransform>().sizeDelta = {1000, 1800};
    object.AddComponent<engine::Text>().fontSize = 32;
    object.AddComponent<tovira::CatchLog>();
    object.SetActive(true);
    for (int i = 0; i < 100; ++i) engine::Log::Info("#0ffRM:Check SUCCESS warming up the console");
    for (auto _ : state) engine::Log::Info("#0ffRM:Check SUCCESS ranking entries 1234");
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_CatchLogMessage);

// A press on a screen of `n` buttons, each with a label, in a grid.
void BM_EventSystemRaycast(benchmark::State& state) {
    engine::Scene scene;
    auto& canvas = scene.CreateObject("canvas");
    canvas.AddComponent<engine::Canvas>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& b = scene.CreateObject("button", &canvas.GetTransform());
        b.AddComponent<engine::RectTransform>().sizeDelta = {90, 60};
        // Ten columns 100 apart and rows 70 apart going down. Button 17 is in column 7, row 1, at
        // x = -500 + 700 = 200 and y = 900 - 70 = 830.
        b.GetTransform().SetLocalPosition({-500.0f + static_cast<float>(i % 10) * 100.0f,
                                           900.0f - static_cast<float>(i / 10) * 70.0f, 0.0f});
        b.AddComponent<engine::Image>();
        b.AddComponent<engine::Button>();
        auto& label = scene.CreateObject("label", &b.GetTransform());
        label.AddComponent<engine::RectTransform>();
        label.AddComponent<engine::Text>().raycastTarget = false;
    }
    auto& events = engine::EventSystem::Of(scene);
    for (auto _ : state) benchmark::DoNotOptimize(events.Raycast({0.0f, -950.0f}));
}
BENCHMARK(BM_EventSystemRaycast)->Arg(20)->Arg(100);

}  // namespace

namespace {

// What a renderer does for each label it draws: a three-line dialog message, glyphs placed.
void BM_TextLayoutLabel(benchmark::State& state) {
    engine::Scene scene;
    auto& object = scene.CreateObject("message");
    object.AddComponent<engine::RectTransform>().sizeDelta = {800, 300};
    auto& text = object.AddComponent<engine::Text>();
    // The string has a single line break, so the third line comes from wrapping at 800 units.
    text.text = "Watch a video to continue?\nYour ship keeps its coins and score. ビデオを見て続けますか？";
    for (auto _ : state) benchmark::DoNotOptimize(engine::TextLayout::Build(text).glyphs.data());
}
BENCHMARK(BM_TextLayoutLabel);

}  // namespace
