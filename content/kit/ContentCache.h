#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/scene/Template.h"

namespace tovira::content {

/// Keeps what content makes once per run (meshes, textures, sprites, sound clips) so that a new
/// play copies its templates without generating them again. Only things that nobody changes
/// after making them belong here: materials that a tween or a scroller writes to are made per
/// copy. Safe from any thread, so that a worker can make the content while the start-up
/// screen shows: `make` runs unlocked (it may ask for other entries), and when two threads
/// make the same entry at once the first one kept is the one both get.
class ContentCache {
public:
    /// The entry under `key`, made by `make` the first time it is asked for.
    template <class T>
    static std::shared_ptr<T> Get(const std::string& key, const std::function<std::shared_ptr<T>()>& make) {
        if (std::shared_ptr<void> kept = Find(key)) return std::static_pointer_cast<T>(kept);
        std::shared_ptr<T> made = make();
        return std::static_pointer_cast<T>(Keep(key, std::const_pointer_cast<std::remove_const_t<T>>(made)));
    }

    static bool Contains(const std::string& key) { return Find(key) != nullptr; }

    /// The template kept under "template/" + `name`, made from `build` the first time: every
    /// copy of it shares that builder.
    static engine::Template KeptTemplate(const std::string& name, engine::Template::Builder build) {
        return *Get<const engine::Template>("template/" + name, [&] {
            return std::make_shared<const engine::Template>(name, std::move(build));
        });
    }

    /// Runs `work` that makes entries ahead of their need: on a worker thread when workers
    /// are allowed (a window, whose frames must not wait for it), at once otherwise (headless
    /// runs and tests, which stay on one thread).
    static void Prepare(std::function<void()> work);
    static void AllowWorkers(bool allowed);
    /// Waits for the work `Prepare` started; before the program ends.
    static void FinishWork();
    static std::size_t Size();
    /// Forgets everything; the next use makes it anew.
    static void Clear();

private:
    static std::shared_ptr<void> Find(const std::string& key);
    /// Keeps `made` unless another thread kept one first; returns the one kept.
    static std::shared_ptr<void> Keep(const std::string& key, std::shared_ptr<void> made);
};

}  // namespace tovira::content
