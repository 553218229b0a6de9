// Renders the ranking screen over fake services, writes the pictures for people to look at
// (ranking-entries.png, ranking-name-entry.png, ranking-connection-error.png) and checks what
// each must show.
#include <filesystem>

#include <gtest/gtest.h>

#include "content/screens/RankingScreenTemplate.h"
#include "engine/backend/sdl/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "game/online/RankingManager.h"
#include "game/screens/RankingData.h"
#include "game/screens/RankingScreen.h"
#include "services/database/FakeDocumentDatabase.h"
#include "services/signin/FakeSignIn.h"
#include "tests/support/TestWorld.h"
#include "tests/window/WindowTestContext.h"

namespace {

using tovira::RankingManager;
using tovira::testing::Picture;

// The regions counted in the tests are written in these pixels, so another size would need them
// worked out anew.
constexpr glm::ivec2 Size{540, 960};

const char* const Names[] = {"うみ", "Sora", "かぜ", "Nami", "しお", "Kai", "ほし", "Riku",
                             "つき", "Mio",  "あお", "Ren",  "そら", "Yui", "なぎ"};

class RankingScreenshot : public ::testing::Test {
protected:
    // The order matters: static state left by an earlier test is cleared first, and the fakes are
    // in place before the manager exists and the first step runs.
    void SetUp() override {
        RankingManager::ResetState();
        tovira::CloudManager::Reset();
        tovira::CloudManager::Init();
        tovira::services::SignIn::Use(signIn);
        tovira::services::DocumentDatabase::Use(db);
        engine::Input::SetScreenSize(glm::vec2(Size));
        manager = &world.Scene().CreateObject("Persistent").AddComponent<RankingManager>();
        world.Step();  // the cloud services' check completes
    }
    // The services are registered statically, so the fakes are taken out again or the next test
    // would still reach them.
    void TearDown() override {
        RankingManager::ResetState();
        tovira::services::SignIn::Use(nullptr);
        tovira::services::DocumentDatabase::Use(nullptr);
    }
    // The halved index is a whole number, so entries 0 and 1 both score 2400, 2 and 3 score 2270,
    // and so on down. Call it before the screen opens, so that the entries are there to be loaded.
    void Players(int count) {
        for (int i = 0; i < count; ++i)
            db->Put("Tovira", {"p" + std::to_string(i),
                               {{"name", std::string(Names[i % 15])},
                                {"score", std::int64_t{2400 - 130 * (i / 2)}},  // pairs share a place
                                {"boss", std::int64_t{i % 4}}}});
    }
    // Signs in, opens the screen and lets it load.
    tovira::RankingScreen& Open() {
        manager->Setup();
        world.Step(30);
        auto& root = world.Scene().CreateCopy(tovira::content::RankingScreenTemplate::Template());
        world.Step(150);
        return *root.GetComponent<tovira::RankingScreen>();
    }
    Picture Render() {
        world.Step(1);
        return tovira::testing::WindowTestContext::Get().Render(world.Scene(), Size);
    }
    // Returns the same picture that it writes, so the checks judge exactly what a person sees in
    // the file. A failed write is reported but doesn't end the test.
    Picture Shoot(const std::string& name) {
        Picture p = Render();
        const auto out = std::filesystem::path(TOVIRA_WINDOW_TEST_OUT) / name;
        std::filesystem::create_directories(out.parent_path());
        std::string error;
        EXPECT_TRUE((engine::Png{p.width, p.height, p.pixels}.Write(out.string(), error))) << error;
        return p;
    }

    tovira::testing::TestWorld world;
    std::shared_ptr<tovira::services::FakeSignIn> signIn = std::make_shared<tovira::services::FakeSignIn>();
    std::shared_ptr<tovira::services::FakeDocumentDatabase> db =
        std::make_shared<tovira::services::FakeDocumentDatabase>();
    RankingManager* manager = nullptr;
};

}  // namespace

TEST_F(RankingScreenshot, EntriesWithThePlayersOwnRowMarked) {
    TOVIRA_NEED_WINDOW();
    Players(15);
    tovira::SaveData::SetUserName("わたし");
    tovira::SaveData::SetHiScore(1880);  // between the 8th and 9th entries
    auto& screen = Open();
    ASSERT_EQ(screen.ErrorKey(), "");
    const Picture shot = Shoot("ranking-entries.png");
    const glm::vec4& own = tovira::RankingData::OwnRowColour;
    // The colour is stored as 0 to 1. Adding 0.5 before the cut to whole numbers rounds it, so 0.5
    // becomes 128 and not 127.
    EXPECT_GT(shot.Count(0, 0, Size.x, Size.y, glm::ivec3(glm::vec3(own) * 255.0f + 0.5f), 30), 200)
        << "the player's row has a green frame";
    EXPECT_GT(shot.Count(0, 0, Size.x, Size.y, {255, 214, 64}, 40), 500) << "scores and the gold medal";
}

TEST_F(RankingScreenshot, NameEntryOpen) {
    TOVIRA_NEED_WINDOW();
    Players(6);
    tovira::SaveData::SetHiScore(300);
    auto& screen = Open();
    // Counts from row 700 down, leaving out the gold higher up on the screen. Some may be there
    // already, so the count before editing is subtracted in effect.
    auto gold = [](const Picture& p) { return p.Count(0, 700, Size.x, Size.y, {255, 214, 64}, 30); };
    const int goldBefore = gold(Render());
    engine::InputField* field = screen.userRank->userNameEdit.Get();
    ASSERT_TRUE(field);
    field->Focus();
    field->Type("なみ😀Kai");
    EXPECT_EQ(field->GetText(), "なみKai") << "the emoji is refused";
    EXPECT_FALSE(screen.pencil->ActiveSelf()) << "editing hides the pencil";
    const Picture shot = Shoot("ranking-name-entry.png");
    EXPECT_GT(gold(shot), goldBefore + 300) << "the open entry has a gold edge";
}

TEST_F(RankingScreenshot, ConnectionError) {
    TOVIRA_NEED_WINDOW();
    Players(6);
    manager->Setup();
    world.Step(30);
    // Open isn't used here, because the failure has to be armed after sign-in has finished and
    // before the screen asks for its entries. Armed earlier, it could be spent on another request.
    db->FailNext();
    auto& root = world.Scene().CreateCopy(tovira::content::RankingScreenTemplate::Template());
    world.Step(150);
    auto* screen = root.GetComponent<tovira::RankingScreen>();
    EXPECT_EQ(screen->ErrorKey(), "connection_error");
    const Picture shot = Shoot("ranking-connection-error.png");
    EXPECT_GT(shot.Count(0, 300, Size.x, 600, {255, 200, 120}, 30), 300) << "the error's text is shown";
}

TEST_F(RankingScreenshot, ALongOwnNameEndsInAnEllipsisBeforeThePencilAndShowsItsEndWhileTyped) {
    TOVIRA_NEED_WINDOW();
    Players(3);
    const std::string name = "ながいなまえのせんちょう";  // 12 wide characters
    tovira::SaveData::SetUserName(name);
    tovira::SaveData::SetHiScore(1234);
    auto& screen = Open();
    engine::InputField* field = screen.userRank->userNameEdit.Get();
    ASSERT_TRUE(field);
    engine::Text* label = field->textComponent.Get();
    ASSERT_TRUE(label);
    // Steps once so that a change of focus reaches the label, then reads back the characters that
    // the layout really places. Every call also checks that they fit the field, with a little
    // slack for float rounding.
    const auto shown = [&] {
        world.Step(1);
        const engine::TextLayout layout = engine::TextLayout::Build(*label);
        std::u32string s;
        for (const auto& g : layout.glyphs) s += g.code;
        const float width = label->Owner().GetComponent<engine::RectTransform>()->Size().x;
        EXPECT_LE(layout.lines.empty() ? 0.0f : layout.lines[0].width, width + 0.01f) << "within the field";
        return s;
    };
    Shoot("ranking-long-name.png");
    const std::u32string atRest = shown();
    // Taking the front or back of an empty string is undefined, so the test stops here if nothing
    // is shown.
    ASSERT_FALSE(atRest.empty());
    EXPECT_EQ(atRest.back(), U'…');
    EXPECT_EQ(atRest.front(), U'な');
    // Focus turns the cut round: the start of the name gives way to the ellipsis and the end stays
    // visible. Losing focus must turn it back.
    field->Focus();
    const std::u32string typed = shown();
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.front(), U'…');
    EXPECT_EQ(typed.back(), U'う') << "the end, where the caret is";
    field->Unfocus();
    EXPECT_EQ(shown().back(), U'…');
}
