#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "content/screens/PlayScene.h"
#include "engine/app/Application.h"
#include "engine/app/SystemLanguage.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/LocalizeText.h"
#include "tests/support/TestWorld.h"

using tovira::GameData;
using tovira::LocalizeManager;
using tovira::LocalizeText;
using tovira::testing::TestWorld;

namespace {

// Labels made while the scene runs (the loading bar of a video, a play started from the title)
// are created at once: their key must be shown then, in the player's language.
class LocalizedLabels : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Reset();
        LocalizeManager::LocalizeDataList table;
        for (const char* key : {"ad_loading", "score", "boss", "warning", "boss_coming"}) {
            LocalizeManager::LocalizeData row;
            row.key = key;
            row.en = std::string("en ") + key;
            row.ja = std::string("ja ") + key;
            table.list.push_back(row);
        }
        LocalizeManager::Use(table);
        GameData::Language = engine::SystemLanguage::Japanese;
        world.Step();  // the scene is running from here on
    }
    void TearDown() override {
        LocalizeManager::Reset();
        GameData::Reset();
        GameData::Language = engine::SystemLanguage::Unknown;
        engine::Application::SetLanguageOverride(std::nullopt);
    }
    TestWorld world;
};

TEST_F(LocalizedLabels, AKitLabelMadeOnARunningSceneShowsItsKeysText) {
    auto& canvas = world.Scene().CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    engine::Text& text = tovira::content::WidgetKit::Label(canvas, "Loading", {0.5f, 0.5f}, {0, 0}, {400, 80},
                                                           "ad_loading", 40, engine::colors::White);
    EXPECT_EQ(text.text, "ja ad_loading");
}

TEST_F(LocalizedLabels, ALabelMadeBeforeTheLanguageWasChosenTakesItWhenNextShown) {
    // The advertisements' overlay is made before the start-up screen chooses the language.
    GameData::Language = engine::SystemLanguage::Unknown;
    auto& canvas = world.Scene().CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    engine::Text& text = tovira::content::WidgetKit::Label(canvas, "Loading", {0.5f, 0.5f}, {0, 0}, {400, 80},
                                                           "ad_loading", 40, engine::colors::White);
    canvas.SetActive(false);
    EXPECT_EQ(text.text, "en ad_loading");
    GameData::Language = engine::SystemLanguage::Japanese;
    canvas.SetActive(true);
    EXPECT_EQ(text.text, "ja ad_loading");
}

TEST_F(LocalizedLabels, EveryLabelOfAPlayOpenedWithoutTheStartUpScreenIsInThePlayersLanguage) {
    // Straight into a play (`--scene play --language ja`): no start-up screen chose the language.
    GameData::Language = engine::SystemLanguage::Unknown;
    engine::Application::SetLanguageOverride(engine::SystemLanguage::Japanese);
    tovira::content::PlayScene::Build(world.Scene());
    int checked = 0;
    for (LocalizeText* label : world.Scene().FindAll<LocalizeText>(true)) {
        if (!LocalizeManager::GetLocalizeText(label->key)) continue;
        const std::string expected = "ja " + label->key;
        // Shown the way the play shows them: the BOSS pill and the warning wait hidden.
        for (engine::Transform* t = &label->GetTransform(); t; t = t->Parent()) t->Owner().SetActive(true);
        auto* text = label->GetComponent<engine::Text>();
        ASSERT_NE(text, nullptr) << label->key;
        EXPECT_EQ(text->text, expected) << label->key;
        ++checked;
    }
    EXPECT_GE(checked, 4) << "the score, BOSS and WARNING labels";
}

}  // namespace
