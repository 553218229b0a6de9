#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/app/SystemLanguage.h"
#include "engine/scene/Component.h"

namespace tovira {

/// Shows the text of `key` on the text label of its object, in the current language, with
/// the font of that language.
class LocalizeText : public engine::Component {
public:
    LocalizeText() = default;
    /// Give the key here rather than after `AddComponent`: on a running scene the component is
    /// created at once, and a key set afterwards would never be shown.
    explicit LocalizeText(std::string textKey) : key(std::move(textKey)) {}

    std::string key;

    /// Stores the key and shows its text.
    void SetKey(const std::string& newKey);
    /// Shows `text` with every backslash as a line break; no text leaves the label as it is.
    void SetText(const std::optional<std::string>& text);
    /// Shows the key's text again (after the language or the key changed).
    void TextUpdate();

protected:
    void OnCreate() override;
    /// A label made before the language was chosen (the persistent overlay is made before the
    /// start-up screen) shows its text again, in the chosen language, when it is next shown.
    void OnEnable() override;

private:
    engine::SystemLanguage shownLanguage = engine::SystemLanguage::Unknown;
};

}  // namespace tovira
