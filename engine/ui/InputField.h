#pragma once

#include <functional>
#include <string>

#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

/// A one-line text entry. Typed text (with the IME's composition) goes into `Text()` while it
/// is focused; `onValidateInput` may refuse a character; `characterLimit` caps the length
/// in characters; `onBeginEdit` is raised when editing begins and `onEndEdit` when it ends.
class InputField : public Selectable {
public:
    /// Returns the character to insert, or 0 to refuse it. Arguments: the text so far, the
    /// caret position (in characters) and the typed character.
    using Validator = std::function<char32_t(const std::u32string& text, int caret, char32_t typed)>;

    Event<const std::string&> onValueChanged;
    Event<> onBeginEdit;
    Event<const std::string&> onEndEdit;
    Validator onValidateInput;
    /// 0 means no limit.
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;

    const std::string& GetText() const { return text_; }
    /// Sets the text (cut to the limit) without validation; raises `onValueChanged` on change.
    void SetText(const std::string& utf8);

    bool IsFocused() const { return focused_; }
    /// The field being edited, if any: one at a time (focusing one ends the other's edit).
    static InputField* Focused() { return current_.Get(); }
    void Focus();
    /// Ends editing and raises `onEndEdit`.
    void Unfocus();
    int Caret() const { return caret_; }
    void SetCaret(int caret);
    /// IME composition shown at the caret but not yet part of the text.
    const std::string& Composition() const { return composition_; }
    void SetComposition(const std::string& utf8) { composition_ = utf8; }

    /// Typed text from the backend; each character is validated and the limit kept.
    void Type(const std::string& utf8);
    void Backspace();
    void Delete();

    void OnPointerUp(bool inside) override {
        if (inside && IsInteractable()) Focus();
    }

    static std::u32string ToUtf32(const std::string& utf8);
    static std::string ToUtf8(const std::u32string& text);

protected:
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void Changed();
    std::string text_;
    std::string composition_;
    int caret_ = 0;
    bool focused_ = false;
    static inline Ref<InputField> current_;
};

}  // namespace engine
