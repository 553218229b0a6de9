#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class SceneObject;

/// A named factory of an object tree. `Scene::CreateCopy` makes a root object with the
/// template's name and lets the factory fill it; every copy is built fresh.
class Template {
public:
    using Builder = std::function<void(SceneObject& root)>;

    Template() = default;
    Template(std::string name, Builder build)
        : name_(std::move(name)), build_(std::make_shared<Builder>(std::move(build))) {}

    const std::string& Name() const { return name_; }
    bool IsValid() const { return build_ && *build_; }
    void Build(SceneObject& root) const {
        if (IsValid()) (*build_)(root);
    }

private:
    std::string name_;
    std::shared_ptr<Builder> build_;
};

}  // namespace engine
