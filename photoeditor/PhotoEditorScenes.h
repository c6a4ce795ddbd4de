#pragma once
// Registers the photo editor's scenes and the crop screen's with the storyboard registry.

namespace tintora {

class PhotoEditorScenes {
public:
    static void registerAll();
};

} // namespace tintora
