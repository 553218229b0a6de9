/*
 * Judges the game's clips by numbers instead of by ear. MeasureClip reduces a clip to a
 * zero-crossing rate and a peak; the first test reads the rate as pitch, the second reads the peak
 * as loudness and also limits the length of clips that don't loop.
 */
#include "content/sound/PlaySounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/presentation/ScreenSounds.h"

using tovira::GameScreenSound;
using tovira::content::PlaySounds;

namespace {

struct Measure {
    double crossingsPerSecond = 0.0;
    double peak = 0.0;
};

// A pure tone crosses zero twice per cycle, so 2000 crossings a second correspond to about 1000 Hz
// and 800 to about 400 Hz. Only channel 0 is read.
Measure MeasureClip(const engine::SoundClip& clip) {
    Measure m;
    int crossings = 0;
    for (std::size_t i = 1; i < clip.FrameCount(); ++i) {
        const float a = clip.Sample(i - 1, 0), b = clip.Sample(i, 0);
        // Zero counts as positive, so -0.1, 0, 0.1 is one crossing and silence has none.
        if ((a < 0.0f) != (b < 0.0f)) ++crossings;
        m.peak = std::max(m.peak, static_cast<double>(std::fabs(b)));
    }
    m.crossingsPerSecond = crossings / clip.Duration();
    return m;
}

enum class Character { Bright, Rumble };

}  // namespace

// Chimes and fanfares ring high; blasts and thunder rumble low. A sound in the wrong place or
// made with the wrong recipe shows up here as the wrong character.
TEST(PlaySounds, EachEffectHasTheCharacterOfWhatItIs) {
    const auto entries = PlaySounds::Entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(PlaySounds::Count));
    const struct {
        GameScreenSound sound;
        Character character;
    } cases[] = {
        {GameScreenSound::Item1, Character::Bright},   {GameScreenSound::Item4, Character::Bright},
        {GameScreenSound::GetItem, Character::Bright}, {GameScreenSound::HiScore, Character::Bright},
        {GameScreenSound::Crash, Character::Rumble},   {GameScreenSound::EnemyBomb, Character::Rumble},
        {GameScreenSound::Cannon, Character::Rumble},  {GameScreenSound::SuperCannon, Character::Rumble},
        {GameScreenSound::Thunder, Character::Rumble},
    };
    for (const auto& c : cases) {
        // The enum value is the index into the table, so the entries must stay in the order of
        // GameScreenSound.
        const auto& clip = *entries[static_cast<std::size_t>(c.sound)].clip;
        SCOPED_TRACE(clip.Name());
        const Measure m = MeasureClip(clip);
        if (c.character == Character::Bright) {
            EXPECT_GT(m.crossingsPerSecond, 2000.0);
        } else {
            EXPECT_LT(m.crossingsPerSecond, 800.0);
        }
    }
}

TEST(PlaySounds, EverySoundIsAudibleUnclippedAndTheEffectsAreShort) {
    const auto entries = PlaySounds::Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(entries[i].clip);
        const auto& clip = *entries[i].clip;
        SCOPED_TRACE(std::to_string(i) + " " + clip.Name());
        EXPECT_EQ(clip.SampleRate(), PlaySounds::Rate);
        const Measure m = MeasureClip(clip);
        EXPECT_GT(m.peak, 0.5);
        EXPECT_LE(m.peak, 1.0);
        // Looping entries have no length limit.
        if (!entries[i].loop) {
            EXPECT_LT(clip.Duration(), 3.7);  // a jingle ends before the next display
        }
    }
    EXPECT_TRUE(PlaySounds::Click() && PlaySounds::Click()->Duration() < 0.1);
}
