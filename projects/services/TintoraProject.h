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
    // and the project is saved once they are all on disk: true when it was, false when a
    // file could not be written (the project then stays as last saved, see Project::save).
    // The cache ends empty, as after setEditedImage(image) then setEditedImage(nullptr).
    bool storeEditedImageAlongside(const ImagePtr& image, const std::function<void()>& alongside);

    ImagePtr previewImage() override;
    void receivedMemoryWarning() override;

protected:
    std::vector<std::string> ownedFilePaths() const override;
    // The selective-colour result and the project picture are part of a whole project: a
    // row listing only the photo and thumbnail would open on a different picture than the
    // gallery shows.
    std::vector<std::string> requiredFilePaths() const override;
    void forgetUnsavedImages() override;

private:
    ImagePtr m_editedImage;
};

} // namespace tintora
