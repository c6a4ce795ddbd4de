#pragma once
// The selective-colour editor's project: a project with the editor's current result as
// a fourth image file, "<guid>_edited.png".

#include "projects/services/Project.h"

#include <functional>

namespace tintora {

class TintoraProject : public Project {
public:
    std::string className() const override { return "TintoraProject"; }

    std::string editedImagePath() const;
    ImagePtr editedImage();
    // Reads (and caches) the edited image, telling how its file was found.
    ImageFileState editedImageState();
    // Caches the image and writes the file at once (PNG).
    bool setEditedImage(const ImagePtr& image);
    bool saveEditedImageOnMain(const ImagePtr& image);
    // The editor's hand-on of its result: the edited file's write starts on the pool at once,
    // then `alongside` runs (the router, whose thumbnail and project-image writes join it),
    // and the call returns once the edited file is on disk, telling whether it was written.
    // The cache ends empty, as after setEditedImage(image) then setEditedImage(nullptr).
    bool storeEditedImageAlongside(const ImagePtr& image, const std::function<void()>& alongside);

    ImagePtr previewImage() override;
    void receivedMemoryWarning() override;

protected:
    std::vector<std::string> ownedFilePaths() const override;

private:
    ImagePtr m_editedImage;
};

} // namespace tintora
