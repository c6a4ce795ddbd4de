#include "projects/services/InstagramManager.h"

namespace tintora {

InstagramManager& InstagramManager::shared() {
    static InstagramManager instance;
    return instance;
}

void InstagramManager::registerListener() {
    m_registered = true;
}

} // namespace tintora
