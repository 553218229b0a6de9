/*
 * Keeps one line of text as UTF-8 but edits it as UTF-32, so the caret and the limit count code
 * points and no edit cuts through one. Typing and erasing decode `text_`, change the copy, write
 * it back and raise `onValueChanged`. A static reference names the field being edited; Focus takes
 * it over and Unfocus gives it up.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Utf8.h"

namespace engine {

std::u32string InputField::ToUtf32(const std::string& s) { return Utf8::Decode(s); }

std::string InputField::ToUtf8(const std::u32string& text) { return Utf8::Encode(text); }

void InputField::Changed() { onValueChanged.Invoke(text_); }

void InputField::SetText(const std::string& utf8) {
    std::u32string t = ToUtf32(utf8);
    if (characterLimit > 0 && static_cast<int>(t.size()) > characterLimit)
        t.resize(static_cast<std::size_t>(characterLimit));
    const std::string next = ToUtf8(t);
    // Done before the early return and before listeners run, so they find a caret within the new
    // text: 5 becomes 3 for "abc".
    caret_ = std::min(caret_, static_cast<int>(t.size()));
    if (next == text_) return;
    text_ = next;
    Changed();
}

void InputField::SetCaret(int caret) {
    caret_ = std::clamp(caret, 0, static_cast<int>(ToUtf32(text_).size()));
}

void InputField::Focus() {
    if (focused_) return;
    // The other field's `onEndEdit` is raised before this one's `onBeginEdit`.
    if (InputField* other = current_.Get(); other && other != this) other->Unfocus();
    focused_ = true;
    current_ = Ref<InputField>(this);
    caret_ = static_cast<int>(ToUtf32(text_).size());
    onBeginEdit.Invoke();
}

void InputField::Unfocus() {
    if (!focused_) return;
    // Cleared before `onEndEdit`, so a listener that calls Unfocus again returns at once.
    focused_ = false;
    if (current_.Get() == this) current_ = nullptr;
    composition_.clear();
    onEndEdit.Invoke(text_);
}

void InputField::Type(const std::string& utf8) {
    if (!focused_) return;
    std::u32string t = ToUtf32(text_);
    bool changed = false;
    // The limit is checked per character: with a limit of 5, "xyz" typed after "abcd" adds only x.
    // Refused characters are skipped and the rest go on, with one `onValueChanged` for the whole
    // call.
    for (char32_t c : ToUtf32(utf8)) {
        if (characterLimit > 0 && static_cast<int>(t.size()) >= characterLimit) break;
        if (onValidateInput) c = onValidateInput(t, caret_, c);
        if (c == 0) continue;
        t.insert(t.begin() + caret_, c);
        ++caret_;
        changed = true;
    }
    if (!changed) return;
    text_ = ToUtf8(t);
    Changed();
}

void InputField::Backspace() {
    if (!focused_ || caret_ == 0) return;
    std::u32string t = ToUtf32(text_);
    t.erase(t.begin() + (caret_ - 1));
    --caret_;
    text_ = ToUtf8(t);
    Changed();
}

void InputField::Delete() {
    std::u32string t = ToUtf32(text_);
    if (!focused_ || caret_ >= static_cast<int>(t.size())) return;
    t.erase(t.begin() + caret_);
    text_ = ToUtf8(t);
    Changed();
}

void InputField::OnDisable() { Unfocus(); }

void InputField::OnLateUpdate() {
    // Mirror the entry into its label; the placeholder shows only while it is empty.
    if (Text* label = textComponent.Get()) {
        label->text = text_ + (focused_ ? composition_ : "");
        // A name too long for the field shows its start at rest, and where the caret is, its
        // end, while it is typed.
        if (label->ellipsis != Text::Ellipsis::None)
            label->ellipsis = focused_ ? Text::Ellipsis::Start : Text::Ellipsis::End;
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty() && composition_.empty());
}

}  // namespace engine
