#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/app/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"

namespace tovira {

/// Base of the components that exist once and are reached through `Instance()`.
/// The first copy created (or looked up) wins; later copies remove themselves when created.
/// Derived classes that extend `OnCreate` call `SingletonComponent<T>::OnCreate()` first and
/// stop when it returns with the component destroyed (`IsAlive()` false).
template <class T>
class SingletonComponent : public engine::Component {
public:
    /// The live instance: the stored one, or else the first active T in the scene (which is
    /// then stored). Null, with an error in the log, when no scene object carries a T.
    static T* Instance() {
        if (T* live = instance.Get()) return live;
        engine::Scene* scene = engine::Scene::Active();
        T* found = scene ? scene->FindFirst<T>() : nullptr;
        instance = engine::Ref<T>(found);
        if (!found)
            engine::Log::Error(TypeName() + ": no scene object carries this component; add it to the scene");
        return found;
    }

protected:
    void OnCreate() override { CheckInstance(); }

    /// True when this component is (now) the instance; otherwise destroys this component
    /// (not its object) and returns false.
    bool CheckInstance() {
        T* self = static_cast<T*>(this);
        if (T* live = instance.Get()) {
            if (live == self) return true;
            engine::Destroy(*this);
            return false;
        }
        instance = engine::Ref<T>(self);
        return true;
    }

private:
    static std::string TypeName() {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(T).name();
        std::free(name);
        return out;
    }

    static inline engine::Ref<T> instance;
};

}  // namespace tovira
