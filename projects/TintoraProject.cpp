/*
 * Adds an edited image to a project: read from its own path on first use, then cached until a
 * memory warning drops it.
 */
#include "projects/TintoraProject.h"

namespace tintora {

std::string TintoraProject::editedImagePath() const {
    return getImagePath(fileName("_edited"));
}

Project::ImagePtr TintoraProject::editedImage() {
    if (!m_editedImage) m_editedImage = loadImage(editedImagePath());
    return m_editedImage;
}

// The cache takes the image even when saving fails; null clears it, returns false and leaves the
// file untouched.
bool TintoraProject::setEditedImage(const ImagePtr& image) {
    m_editedImage = image;
    return image && dto && saveImageInMain(image, {}, editedImagePath());
}

bool TintoraProject::saveEditedImageOnMain(const ImagePtr& image) {
    return image && dto && saveImageInMain(image, {}, editedImagePath());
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
