/*
 * Fetches the prompt styles, image sizes and service settings from one database node and keeps
 * them in a shared object. fetchModel() answers from the stored styles or queues the caller; a
 * single observer then passes each snapshot to deliver(), which parses it, tells the listener and
 * runs the queue. The observer stays registered after the first answer, so later changes of the
 * node replace the stored lists.
 */
#include "serverprocessing/DataDownloader.h"

#include "platform/services/Database.h"

namespace tintora {

using platform::foundation::Value;

DataDownloader& DataDownloader::shared() {
    static DataDownloader instance;
    return instance;
}

void DataDownloader::fetchModel(StylesCompletion completion) {
    // With styles in store the completion runs before this call returns; otherwise it runs later,
    // from deliver(), and may get an empty list.
    if (!promptSyleModels.empty()) {
        if (completion) completion(promptSyleModels);
        return;
    }
    waitForDelivery([this, completion] {
        if (completion) completion(promptSyleModels);
    });
}

void DataDownloader::waitForDelivery(std::function<void()> onDelivery) {
    if (onDelivery) m_waiting.push_back(std::move(onDelivery));
    observeNode();
}

void DataDownloader::observeNode() {
    // A non-zero handle means the observer is in place, so however many callers wait, the node is
    // observed once.
    if (m_handle) return;
    m_reference = platform::services::Database::database()->reference().child(refPath);
    m_handle = m_reference.observe(platform::services::DataEventType::Value,
                                   [this](const platform::services::DataSnapshot& snapshot) {
                                       deliver(snapshot.exists() ? &snapshot.value() : nullptr);
                                   });
}

void DataDownloader::deliver(const Value* value) {
    parse(value, {});
    m_delivered = true;
    if (auto listener = updateDataProtocol.lock()) listener->updateData(*this);
    // The queue is moved out before it runs: a callback that calls waitForDelivery() then adds to
    // a fresh queue and waits for the next delivery, without disturbing this loop.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& w : waiting)
        w();
}

void DataDownloader::parse(const Value* value, const StylesCompletion& completion) {
    const auto* node = value ? value->asDictionary() : nullptr;
    // An absent node gives the completion an empty list but leaves the stored models as they were.
    if (!value) {
        if (completion) completion({});
        return;
    }
    std::vector<ImageSizeModelPtr> sizes;
    std::vector<PromptSyleModelPtr> styles;
    if (node) {
        for (const auto& [key, child] : *node) {
            if (key == "BaseURL") {
                baseURL = child.asString() ? std::optional<std::string>(*child.asString()) : std::nullopt;
            } else if (key == "apiKey") {
                api = child.asString() ? std::optional<std::string>(*child.asString()) : std::nullopt;
            } else if (key == "imageSize" || key == "promptStyle") {
                // Children under any keys: a dictionary's members, or a list's elements.
                std::vector<const Value*> entries;
                if (const auto* dict = child.asDictionary())
                    for (const auto& [k, v] : *dict)
                        entries.push_back(&v);
                if (const auto* list = child.asArray())
                    for (const auto& v : *list)
                        entries.push_back(&v);
                for (const Value* entry : entries) {
                    const auto* object = entry->asDictionary();
                    // Entries that are not dictionaries are skipped, while a dictionary lacking a
                    // field still yields a model: one with only a width of "512" is kept with its
                    // height unset.
                    if (!object) continue;
                    auto text = [&](const char* field) -> std::optional<std::string> {
                        auto it = object->find(field);
                        if (it == object->end() || !it->second.asString()) return std::nullopt;
                        return *it->second.asString();
                    };
                    if (key == "imageSize") {
                        auto size = std::make_shared<ImageSizeModel>();
                        size->width = text("width");
                        size->height = text("height");
                        sizes.push_back(size);
                    } else {
                        auto style = std::make_shared<PromptSyleModel>();
                        style->prompt = text("typeName");
                        styles.push_back(style);
                    }
                }
            }
        }
    }
    // Both lists are replaced as a whole, so entries gone from the node disappear here too.
    promptSyleModels = std::move(styles);
    imageSizeModels = std::move(sizes);
    if (completion) completion(promptSyleModels);
}

void DataDownloader::reset() {
    // The observer is removed while its handle is still known; the zero that follows lets
    // observeNode() register again.
    if (m_handle) m_reference.removeObserver(m_handle);
    m_handle = 0;
    m_delivered = false;
    api.reset();
    baseURL.reset();
    imageSizeModels.clear();
    promptSyleModels.clear();
    updateDataProtocol.reset();
    // Callers still waiting are dropped without being called.
    m_waiting.clear();
}

} // namespace tintora
