/*
 * Keeps the editor's result as one more image file beside the base project's own, with one cached
 * copy in memory. Reads fill the cache from disk on demand. Writes go either directly, storing the
 * record afterwards, or through the base class's joined save.
 */
#include "projects/services/TintoraProject.h"

namespace tintora {

std::string TintoraProject::editedImagePath() const {
    return getImagePath(fileName("_edited"));
}

Project::ImagePtr TintoraProject::editedImage() {
    if (!m_editedImage) m_editedImage = loadImage(editedImagePath());
    return m_editedImage;
}

Project::ImageFileState TintoraProject::editedImageState() {
    // A cached image answers without looking at the disk.
    if (m_editedImage) return ImageFileState::Readable;
    ImageFileState state;
    m_editedImage = loadImage(editedImagePath(), &state);
    return state;
}

// Null empties the cache and returns false; the file stays, since saveEditedImageOnMain stops
// before touching it.
bool TintoraProject::setEditedImage(const ImagePtr& image) {
    m_editedImage = image;
    return saveEditedImageOnMain(image);
}

bool TintoraProject::saveEditedImageOnMain(const ImagePtr& image) {
    if (!image || !dto) return false;
    keepPreviousFile(editedImagePath());
    if (!noteWrite(saveImageInMain(image, {}, editedImagePath()))) return false;
    storeRecordIfWhole();
    return true;
}

bool TintoraProject::storeEditedImageAlongside(const ImagePtr& image,
                                               const std::function<void()>& alongside) {
    // The order matters: the edited write must have begun before `alongside` adds its own, and
    // save() comes last to cover both.
    m_editedImage = nullptr;
    if (image && dto) beginOwnImageWrite(image, {}, editedImagePath(), true);
    if (alongside) alongside();
    return save();
}

void TintoraProject::forgetUnsavedImages() {
    Project::forgetUnsavedImages();
    m_editedImage = nullptr;
}

std::vector<std::string> TintoraProject::requiredFilePaths() const {
    return {originalImagePath(), thumbImagePath(), projectImagePath(), editedImagePath()};
}

Project::ImagePtr TintoraProject::previewImage() {
    // The first image that loads wins: project picture, edited result, then original.
    if (auto image = projectImage()) return image;
    if (auto image = editedImage()) return image;
    return originalImage();
}

void TintoraProject::receivedMemoryWarning() {
    Project::receivedMemoryWarning();
    m_editedImage = nullptr;
}

std::vector<std::string> TintoraProject::ownedFilePaths() const {
    auto paths = Project::ownedFilePaths();
    paths.push_back(editedImagePath());
    return paths;
}

} // namespace tintora
