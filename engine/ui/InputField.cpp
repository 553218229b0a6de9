#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace engine {

std::u32string InputField::ToUtf32(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) { cp = c & 0x1f; len = 2; }
        else if ((c >> 4) == 0xe) { cp = c & 0x0f; len = 3; }
        else if ((c >> 3) == 0x1e) { cp = c & 0x07; len = 4; }
        else { ++i; continue; }  // a stray continuation byte is dropped
        if (i + static_cast<std::size_t>(len) > s.size()) break;
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string InputField::ToUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

void InputField::Changed() { onValueChanged.Invoke(text_); }

void InputField::SetText(const std::string& utf8) {
    std::u32string t = ToUtf32(utf8);
    if (characterLimit > 0 && static_cast<int>(t.size()) > characterLimit) t.resize(static_cast<std::size_t>(characterLimit));
    const std::string next = ToUtf8(t);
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
    focused_ = true;
    caret_ = static_cast<int>(ToUtf32(text_).size());
}

void InputField::Unfocus() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    onEndEdit.Invoke(text_);
}

void InputField::Type(const std::string& utf8) {
    if (!focused_) return;
    std::u32string t = ToUtf32(text_);
    bool changed = false;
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
    if (Text* label = textComponent.Get()) label->text = text_ + (focused_ ? composition_ : "");
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty() && composition_.empty());
}

}  // namespace engine
