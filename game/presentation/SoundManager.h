#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/core/SingletonComponent.h"
#include "game/presentation/ScreenSounds.h"

namespace tovira {

/// Plays the music and the sound effects of every screen; lives in the persistent part of the
/// scene and outlives the screens.
///
/// It addresses two sets of sound sources by position: the common ones on its own object (the
/// `Sound`-typed operations) and those on the current screen's root object (the numbered
/// operations, also reached with a screen's `GameScreenSound` / `TitleScreenSound`), which
/// `Setup` collects for every new screen. One piece of music plays at a time, remembered by
/// its number. The player's music and effect switches (`SaveData::BgmEnable`, `SeEnable`)
/// are obeyed by every operation; numbers without a source are ignored.
///
/// The common sources must be on the object when the manager is created (build the object
/// from a template, or add the sources before the manager).
class SoundManager : public SingletonComponent<SoundManager> {
public:
    /// The common sounds.
    enum class Sound : std::int32_t { None = -1, Click = 0 };
    /// The music fade.
    enum class MODE { eStandby = 0, eFadeOut = 1 };

    /// Volume lost per second while the music fades out (scene data).
    float fadeSpeed = 1.0f;

    /// The sources on `obj` become the screen's sources; nothing that plays is stopped.
    void Setup(engine::SceneObject& obj);

    /// Music switch, in the saved data. Switching it off stops the music but remembers which
    /// it was; switching it on plays that music again.
    bool Bgm() const;
    void SetBgm(bool on);
    /// Effects switch, in the saved data.
    bool Se() const;
    void SetSe(bool on);

    /// Remembers `snum` as the music (−1 keeps the last), and with music on starts it unless it
    /// already plays. Its volume is left as it is.
    void PlayBgm(int snum);
    void PlayBgm(Sound snum);
    void StopBgm();
    void PauseBgm();
    /// With music on, plays the paused music on from where it was.
    void ResumeBgm();
    /// With music on, fades the music out at `fadeSpeed`; otherwise forgets it.
    void FadeOut();

    /// With effects on: sets the volume and starts the sound from the beginning (one voice per
    /// number: a sound still sounding starts again).
    void PlaySe(int snum, float volume = 1.0f);
    /// As `PlaySe`, from where it happens across the lanes: world x −`PanWidth` (left) to
    /// +`PanWidth` (right) pans the effect from the left speaker to the right one; a plain
    /// `PlaySe` sounds in the middle.
    void PlaySeAt(int snum, float x, float volume = 1.0f);
    /// The outer lanes (x = ±1.2) sound halfway to their side.
    static constexpr float PanWidth = 2.4f;
    static float PanOf(float x);
    void PlaySe(Sound snum, float volume = 1.0f);
    void StopSe(int snum);
    void StopSe(Sound snum);
    void Volume(int snum, float volume);
    void Volume(Sound snum, float volume);
    /// Whether the source exists and is sounding, whatever the switches.
    bool IsPlaying(int snum) const;
    bool IsPlaying(Sound snum) const;

    template <ScreenSoundNumber N>
    void PlayBgm(N snum) {
        PlayBgm(static_cast<int>(snum));
    }
    template <ScreenSoundNumber N>
    void PlaySe(N snum, float level = 1.0f) {
        PlaySe(static_cast<int>(snum), level);
    }
    template <ScreenSoundNumber N>
    void PlaySeAt(N snum, float x, float level = 1.0f) {
        PlaySeAt(static_cast<int>(snum), x, level);
    }
    template <ScreenSoundNumber N>
    void StopSe(N snum) {
        StopSe(static_cast<int>(snum));
    }
    template <ScreenSoundNumber N>
    void Volume(N snum, float level) {
        Volume(static_cast<int>(snum), level);
    }
    template <ScreenSoundNumber N>
    bool IsPlaying(N snum) const {
        return IsPlaying(static_cast<int>(snum));
    }

    MODE Mode() const { return mode; }
    /// The fade's volume, from 1 down to 0.
    float FadeVolume() const { return volume; }
    /// The music that plays or was last asked for; −1 for none.
    int BgmNo() const { return bgmNo; }
    bool IsCommonBgm() const { return isCommonBgm; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    using Sources = std::vector<engine::Ref<engine::SoundSource>>;
    static engine::SoundSource* At(const Sources& sources, int snum);
    static Sources SourcesOn(const engine::SceneObject& obj);
    engine::SoundSource* BgmSource() const;

    MODE mode = MODE::eStandby;
    float volume = 1.0f;
    int bgmNo = -1;
    bool isCommonBgm = false;
    Sources commonAudioSource;
    Sources audioSource;
};

}  // namespace tovira
