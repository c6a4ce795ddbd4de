#pragma once
// The tool calls of the landing list's main tools panel.

namespace tintora {

class DefaultToolsNibDelegate {
public:
    virtual ~DefaultToolsNibDelegate() = default;
    virtual void openTintora() = 0;
    virtual void openCollage() = 0;
    virtual void openPhotoEdit() = 0;
    virtual void openColorization() = 0;
    virtual void openAIArt() = 0;
};

} // namespace tintora
