#include "serverprocessing/DataDownloader.h"

#include "platform/services/Database.h"

namespace tintora {

DataDownloader& DataDownloader::shared() {
    static DataDownloader instance;
    return instance;
}

void DataDownloader::fetchModel(std::function<void(bool)> completion) {
    if (m_loaded) {
        if (completion) completion(true);
        return;
    }
    if (completion) m_waiting.push_back(std::move(completion));
    if (m_handle) return;
    m_reference = platform::services::Database::database()->reference().child(kNode);
    m_handle = m_reference.observe(platform::services::DataEventType::Value,
                                   [this](const platform::services::DataSnapshot& snapshot) {
                                       m_model = snapshot.value();
                                       m_loaded = snapshot.exists();
                                       auto waiting = std::move(m_waiting);
                                       m_waiting.clear();
                                       for (auto& w : waiting)
                                           w(m_loaded);
                                   });
}

void DataDownloader::reset() {
    if (m_handle) m_reference.removeObserver(m_handle);
    m_handle = 0;
    m_loaded = false;
    m_model = platform::foundation::Value();
    m_waiting.clear();
}

} // namespace tintora
