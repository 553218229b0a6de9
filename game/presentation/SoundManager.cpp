/*
 * Plays music and effects through two lists of sound sources, one from the manager's own object
 * and one that Setup refills from the current screen. The music is tracked by bgmNo together with
 * isCommonBgm, which tells BgmSource the list to look in, so stopping, pausing and resuming need
 * no argument. FadeOut only arms the fade; OnUpdate lowers the volume frame by frame and stops the
 * source at zero. Lookups go through At, whose null result turns a request into a no-op.
 */
#include "game/presentation/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"
#include "game/core/SaveData.h"

namespace tovira {

using engine::SoundSource;

void SoundManager::OnCreate() {
    SingletonComponent::OnCreate();
    // Asked only after the base class has run its own creation; when it is false, the common list
    // stays empty.
    if (!IsAlive()) return;
    mode = MODE::eStandby;
    commonAudioSource = SourcesOn(Owner());
}

SoundManager::Sources SoundManager::SourcesOn(const engine::SceneObject& obj) {
    // The order in which GetComponents returns the sources becomes their numbering, so reordering
    // them on an object changes the sound a number plays.
    Sources out;
    for (SoundSource* s : obj.GetComponents<SoundSource>()) out.emplace_back(s);
    return out;
}

// A screen's sources die with it: a reference that reads empty counts as no source.
SoundSource* SoundManager::At(const Sources& sources, int snum) {
    // The None values (-1) and numbers past the last source end here, before the cast to an
    // unsigned index.
    if (snum < 0 || static_cast<std::size_t>(snum) >= sources.size()) return nullptr;
    return sources[static_cast<std::size_t>(snum)].Get();
}

SoundSource* SoundManager::BgmSource() const {
    return At(isCommonBgm ? commonAudioSource : audioSource, bgmNo);
}

void SoundManager::Setup(engine::SceneObject& obj) {
    // Ends a fade in progress, which would otherwise carry on with the new screen's source of the
    // same number.
    mode = MODE::eStandby;
    audioSource = SourcesOn(obj);
}

bool SoundManager::Bgm() const { return SaveData::BgmEnable(); }

void SoundManager::SetBgm(bool on) {
    // Saved first, because PlayBgm below reads the switch back and would return early on the old
    // value.
    SaveData::SetBgmEnable(on);
    if (bgmNo == -1) return;
    if (on) {
        if (isCommonBgm)
            PlayBgm(static_cast<Sound>(bgmNo));
        else
            PlayBgm(bgmNo);
    } else {
        // StopBgm needs bgmNo to find the source and then clears it, so the number is put back for
        // the next switch-on.
        const int remembered = bgmNo;
        StopBgm();
        bgmNo = remembered;
    }
}

bool SoundManager::Se() const { return SaveData::SeEnable(); }
void SoundManager::SetSe(bool on) { SaveData::SetSeEnable(on); }

void SoundManager::PlayBgm(int snum) {
    // Stored before the switch is checked, so a number asked for while music is off is still
    // remembered.
    if (snum != -1) bgmNo = snum;
    if (!Bgm()) return;
    isCommonBgm = false;
    if (SoundSource* s = At(audioSource, bgmNo); s && !s->IsPlaying()) s->Play();
}

void SoundManager::PlayBgm(Sound snum) {
    if (snum != Sound::None) bgmNo = static_cast<int>(snum);
    if (!Bgm()) return;
    isCommonBgm = true;
    if (SoundSource* s = At(commonAudioSource, bgmNo); s && !s->IsPlaying()) s->Play();
}

void SoundManager::StopBgm() {
    if (bgmNo == -1) return;
    if (SoundSource* s = BgmSource()) s->Stop();
    bgmNo = -1;
}

void SoundManager::PauseBgm() {
    if (bgmNo == -1) return;
    if (SoundSource* s = BgmSource()) s->Pause();
}

void SoundManager::ResumeBgm() {
    if (bgmNo == -1 || !Bgm()) return;
    if (SoundSource* s = BgmSource()) s->Resume();
}

void SoundManager::FadeOut() {
    if (Bgm()) {
        mode = MODE::eFadeOut;
        volume = 1.0f;
    } else {
        bgmNo = -1;
    }
}

void SoundManager::OnUpdate() {
    if (bgmNo == -1 || mode != MODE::eFadeOut) return;
    // A fadeSpeed of 1 fades out in one second, 0.5 in two.
    volume -= engine::Time::FrameTime() * fadeSpeed;
    // The fade works on the screen's music.
    SoundSource* s = At(audioSource, bgmNo);
    if (volume > 0.0f) {
        if (s) s->SetVolume(volume);
    } else {
        if (s) s->Stop();
        // Only the mode changes; bgmNo still names the faded music.
        mode = MODE::eStandby;
    }
}

// Passing x = 0 also recentres a source that an earlier PlaySeAt left panned to one side.
void SoundManager::PlaySe(int snum, float vol) { PlaySeAt(snum, 0.0f, vol); }

// x = 1.2 gives 0.5 and x = -3 is clamped to -1; a NaN or infinite x plays in the middle.
float SoundManager::PanOf(float x) { return std::isfinite(x) ? std::clamp(x / PanWidth, -1.0f, 1.0f) : 0.0f; }

void SoundManager::PlaySeAt(int snum, float x, float vol) {
    if (!Se()) return;
    if (SoundSource* s = At(audioSource, snum)) {
        s->SetVolume(vol);
        s->SetPan(PanOf(x));
        s->Play();
    }
}

void SoundManager::PlaySe(Sound snum, float vol) {
    if (!Se()) return;
    if (SoundSource* s = At(commonAudioSource, static_cast<int>(snum))) {
        s->SetVolume(vol);
        s->Play();
    }
}

void SoundManager::StopSe(int snum) {
    if (!Se()) return;
    if (SoundSource* s = At(audioSource, snum)) s->Stop();
}

void SoundManager::StopSe(Sound snum) {
    if (!Se()) return;
    if (SoundSource* s = At(commonAudioSource, static_cast<int>(snum))) s->Stop();
}

void SoundManager::Volume(int snum, float vol) {
    if (!Se()) return;
    if (SoundSource* s = At(audioSource, snum)) s->SetVolume(vol);
}

void SoundManager::Volume(Sound snum, float vol) {
    if (!Se()) return;
    if (SoundSource* s = At(commonAudioSource, static_cast<int>(snum))) s->SetVolume(vol);
}

bool SoundManager::IsPlaying(int snum) const {
    const SoundSource* s = At(audioSource, snum);
    return s && s->IsPlaying();
}

bool SoundManager::IsPlaying(Sound snum) const {
    const SoundSource* s = At(commonAudioSource, static_cast<int>(snum));
    return s && s->IsPlaying();
}

}  // namespace tovira
