#pragma once
// The tool calls of the landing list's quick-tools panel.

namespace tintora {

class QuickToolsNibDelegate {
public:
    virtual ~QuickToolsNibDelegate() = default;
    virtual void openDoubleExpo() = 0;
    virtual void openSplitColor() = 0;
    virtual void openPhotoPop() = 0;
    virtual void openBackgroundBlur() = 0;
    virtual void openColorization() = 0;
    virtual void openAIArt() = 0;
};

} // namespace tintora
