/*
 * Creates the model's thumbnail loader lazily; changing the path afterwards does not replace it.
 */
#include "projects/screens/ProjectCVCellModel.h"

namespace tintora {

std::shared_ptr<AsynchImage> ProjectCVCellModel::thumbLoader() {
    if (!m_thumbLoader) m_thumbLoader = AsynchImage::initWithLink(cellImagePath);
    return m_thumbLoader;
}

} // namespace tintora
