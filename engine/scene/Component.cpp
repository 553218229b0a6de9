/*
 * Ties a component to its scene through its owner object. Enable changes are handed to the scene
 * to act on. Routines go to the scene's scheduler under this component's address, which
 * StopAllRoutines later matches.
 */
#include "engine/scene/Component.h"

#include "engine/app/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

std::uint32_t detail::NewComponentTypeId() {
    static std::uint32_t last = 0;  // 0 stays "unknown"
    return ++last;
}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
Scene& Component::GetScene() const { return owner_->GetScene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Not yet on an object: only the flag is kept, as there is no scene to tell.
    if (!owner_) return;
    GetScene().StructureChanged();
    GetScene().Refresh(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!IsAlive() || !owner_->ActiveInHierarchy()) {
        Log::Warning("A routine could not be started because \"" + owner_->Name() +
                     "\" is inactive or destroyed; activate the object first");
        // The refused routine has run none of its body, since it starts suspended.
        return {};
    }
    return GetScene().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle) GetScene().Routines().Stop(handle);
}

void Component::StopAllRoutines() { GetScene().Routines().StopAll(this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return GetScene().Routines().IsRunning(handle);
}

}  // namespace engine
