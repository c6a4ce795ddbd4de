/*
 * Reads the promotion node and turns its value into the list of cards that may be shown. Both
 * reading methods send the value through promotionsFrom, which builds the cards and applies the
 * show rule. The single read then holds its answer back until the leading pictures have been
 * tried, while the observer answers at once. A missing node is reported as nullopt, which differs
 * from a node whose cards are all hidden.
 */
#include "content/PromotionContainer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/Database.h"

#include <memory>

namespace tintora {

using platform::foundation::Value;

namespace {
constexpr std::size_t kPicturesBeforeCompletion = 3;
}

PromotionContainer& PromotionContainer::shared() {
    static PromotionContainer instance;
    return instance;
}

platform::net::WebImageManager& PromotionContainer::imageFetchManager() {
    return platform::net::WebImageManager::shared();
}

PromotionContainer::Promotions PromotionContainer::promotionsFrom(const Value& node) {
    // Pointers into the node avoid copying the records; they hold only while node is alive and
    // unchanged, which covers this call.
    std::vector<const Value*> records;
    if (const auto* keyed = node.asDictionary()) {
        for (const auto& [key, record] : *keyed) // the keys' ascending order
            records.push_back(&record);
    } else if (const auto* list = node.asArray()) {
        for (const auto& record : *list)
            records.push_back(&record);
    }
    Promotions shown;
    for (const auto* record : records) {
        const auto* info = record->asDictionary();
        // Skips entries that are not dictionaries, such as a null left by a gap in a list.
        if (!info) continue;
        auto promotion = vrnkit::VRObject::initWithInfo<Promotion>(*info);
        if (promotion->shouldAddPromotion()) shown.push_back(std::move(promotion));
    }
    return shown;
}

void PromotionContainer::readOnce(Completion completion) {
    auto ref = platform::services::Database::database()->referenceWithPath(chieldPath());
    ref.observeSingleEvent(platform::services::DataEventType::Value,
                           [completion](const platform::services::DataSnapshot& s) {
                               if (!s.exists()) {
                                   if (completion) completion(std::nullopt);
                                   return;
                               }
                               // Held by shared_ptr because the picture callbacks can run after
                               // this handler has returned, and all their copies of finish must
                               // see the same cards.
                               auto shown = std::make_shared<Promotions>(promotionsFrom(s.value()));
                               // The first cards come with their pictures, so the strip opens complete.
                               const std::size_t first = std::min(shown->size(), kPicturesBeforeCompletion);
                               auto finish = [shown, completion] {
                                   platform::foundation::log::debug("all done");
                                   for (const auto& promotion : *shown)
                                       if (!promotion->bgContentLink.empty())
                                           PromotionContainer::shared().imageFetchManager().loadImageWithURL(
                                               promotion->bgContentLink, platform::net::WebImageLowPriority,
                                               [](const platform::graphics::ImagePtr&, const std::string&,
                                                  const std::string&) {});
                                   if (completion) completion(*shown);
                               };
                               // Without cards no callback would ever count down to zero, so
                               // finish has to be queued here or the caller would get no answer.
                               if (first == 0) {
                                   platform::foundation::dispatch::main().async(finish);
                                   return;
                               }
                               // Set to the full number before the first fetch starts, so a
                               // picture that arrives immediately cannot finish the wait early.
                               // The counter has no lock and relies on the callbacks arriving on
                               // the main queue.
                               auto waiting = std::make_shared<std::size_t>(first);
                               for (std::size_t i = 0; i < first; ++i)
                                   (*shown)[i]->asynchFetch([waiting, finish](platform::graphics::ImagePtr) {
                                       // The image is ignored, so a failed picture counts as well:
                                       // 3 goes to 2, 1, then 0, and only the last one calls
                                       // finish.
                                       if (--*waiting == 0) finish();
                                   });
                           });
}

void PromotionContainer::read(Completion completion) {
    auto ref = platform::services::Database::database()->referenceWithPath(chieldPath());
    ref.observe(platform::services::DataEventType::Value,
                [completion](const platform::services::DataSnapshot& s) {
                    // Tested first so that no cards are built when nobody listens.
                    if (!completion) return;
                    if (!s.exists())
                        completion(std::nullopt);
                    else
                        completion(promotionsFrom(s.value()));
                });
}

void PromotionContainer::readOnce(Completion first, Completion onChange) {
    // The two reads are independent. The first one waits for pictures, so onChange may be called
    // before it, and callers must not rely on the order.
    readOnce(std::move(first));
    read(std::move(onChange));
}

} // namespace tintora
