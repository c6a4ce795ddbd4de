/*
 * Reads a photo feed page by page from one of two sources: a database mirror, which fetch and
 * fetchCount use, or the media API over HTTP. Both follow the same path: check the count, refuse a
 * second read while one is running, stop at the feed's end, send the request, then turn the answer
 * into a response and move the shared position. Results reach the caller through complete, on the
 * main queue. A null response with no error means there is no page to give.
 */
#include "projects/services/InstagramManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLSession.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/CredentialStore.h"
#include "platform/services/Database.h"

namespace tintora {

using platform::foundation::Error;
using platform::foundation::URL;
using platform::foundation::Value;
namespace services = platform::services;

namespace {

constexpr const char* kCredentialService = "NewTintora";

// Puts the failure in the manager's own error domain, so that its codes cannot be mistaken for
// those of the network layer.
Error feedError(InstagramManager::ErrorCode code, std::string message) {
    return Error{InstagramManager::kErrorDomain, code, std::move(message)};
}

// A page of the media API is an object whose "data" is a list of item objects (null
// entries allowed), with optional "pagination" and "meta" objects.
std::optional<std::string> feedShapeProblem(const Value& body) {
    // The checks run from the outside in, and the first problem found is the one reported. An
    // empty list passes: a page may hold no items.
    const auto* page = body.asDictionary();
    if (!page) return "the answer is not a JSON object";
    auto data = page->find("data");
    if (data == page->end() || !data->second.isArray()) return "the answer holds no list of items";
    for (const auto& item : *data->second.asArray())
        if (!item.isNull() && !item.isDictionary()) return "an item of the answer is not an object";
    for (const char* key : {"pagination", "meta"}) {
        auto it = page->find(key);
        // A key that is absent or null passes; a key holding a number, a string or a list does
        // not.
        if (it != page->end() && !it->second.isNull() && !it->second.isDictionary())
            return std::string("the answer's ") + key + " is not an object";
    }
    return std::nullopt;
}

} // namespace

// The answer handlers reach the manager through this call instead of capturing it, so they hold no
// pointer to it.
InstagramManager& InstagramManager::shared() {
    static InstagramManager instance;
    return instance;
}

void InstagramManager::registerListener() {}

void InstagramManager::complete(Completion completion, std::shared_ptr<InstaResponse> response,
                                std::optional<Error> error) {
    // Queued even when the outcome is known at once, so a completion never runs inside the fetch
    // call that was given it. A caller can finish its own set-up after calling.
    platform::foundation::dispatch::main().async(
        [completion = std::move(completion), response = std::move(response), error = std::move(error)] {
            // An empty completion is allowed: the page is read and the position moves, but nobody
            // is told.
            if (completion) completion(response, error);
        });
}

void InstagramManager::fetch(Completion completion) {
    fetchCount(kDefaultPageSize, std::move(completion));
}

void InstagramManager::fetchCount(std::int64_t count, Completion completion) {
    // The default route is the mirror; fetchInstafeedCount has to be called by name to use the
    // media API.
    fetchFIRInstafeedCount(count, std::move(completion));
}

std::string InstagramManager::getAccessToken() const {
    // A token stored at run time wins over the one from the build settings. A stored but empty
    // token counts as none.
    if (auto stored = services::CredentialStore::shared().get(kCredentialService, kAccessTokenKey);
        stored && !stored->empty())
        return *stored;
    return services::BuildSettings::shared().string(services::BuildSettings::kPhotoFeedAccessToken);
}

std::string InstagramManager::getUserId() const {
    auto stored = platform::foundation::UserDefaults::standard().stringForKey(kUserIdKey);
    if (!stored.empty()) return stored;
    return services::BuildSettings::shared().string(services::BuildSettings::kPhotoFeedUserID);
}

// The access token goes to the credential store, any other key to the user defaults, matching
// where getAccessToken and getUserId look.
void InstagramManager::update(const Value& value, const std::string& key) {
    if (key == kAccessTokenKey) {
        std::string error;
        if (!services::CredentialStore::shared().set(kCredentialService, kAccessTokenKey, value.toString(),
                                                     &error))
            platform::foundation::log::error("PhotoFeed: the access token cannot be stored (" + error + ")");
        // Leaving here keeps the token out of the defaults, even when the credential store refused
        // it.
        return;
    }
    auto& defaults = platform::foundation::UserDefaults::standard();
    defaults.setObject(key, value);
    defaults.synchronize();
}

// ---- the database mirror

void InstagramManager::fetchFIRInstafeedCount(std::int64_t count, Completion completion) {
    if (count < 1) {
        complete(std::move(completion), nullptr,
                 feedError(kErrorInvalidCount, "a page holds at least one item"));
        return;
    }
    // The query doubles as the busy mark: it is set while an answer is awaited and cleared by
    // mirrorAnswered. Two reads at once would start from the same position and deliver one page
    // twice.
    if (queryRef) {
        complete(std::move(completion), nullptr,
                 feedError(kErrorBusy, "a page of the feed is still being read"));
        return;
    }
    if (pagination && pagination->isDone()) {
        complete(std::move(completion), nullptr, std::nullopt);
        return;
    }
    // Both ends are included, so a full page brings one entry more: it only says that more follow.
    const std::int64_t first = pagination ? pagination->next_max_index : 0;
    auto instafeedRef = services::Database::database()->reference().child(kMirrorPath);
    // With a position of 0 and a count of 20 the range runs from key 0 to key 20, which is 21
    // entries. The next page starts at 20, so the extra entry is read again as its first item.
    queryRef = instafeedRef.queryOrderedByKey()
                   .queryStartingAtValue(std::to_string(first))
                   .queryEndingAtValue(std::to_string(first + count));
    // The count travels with the handler, since the answer alone cannot tell a full page from one
    // with an extra entry.
    queryRef->observeSingleEvent(
        services::DataEventType::Value, [count, completion](const services::DataSnapshot& snapshot) {
            shared().mirrorAnswered(count, snapshot.value(), snapshot.exists(), completion);
        });
}

void InstagramManager::mirrorAnswered(std::int64_t count, const Value& value, bool exists,
                                      Completion completion) {
    // Cleared before any outcome is handled, so a failed or empty read does not leave the feed
    // busy.
    queryRef.reset();
    // A mirror that is missing, or neither a list nor a keyed list, holds no page: nothing
    // and nothing, as at the feed's end.
    if (!exists || (!value.isArray() && !value.isDictionary())) {
        if (exists) platform::foundation::log::info("InstagramManager: the feed's mirror holds no list");
        complete(std::move(completion), nullptr, std::nullopt);
        return;
    }
    // Entries in key order: "9" before "10", so a page that crosses a power of ten stays in order.
    platform::foundation::Array entries;
    for (const auto& child : services::DataSnapshot(kMirrorPath, value).children())
        entries.push_back(child.value());
    auto response = vrnkit::VRObject::initWithInfo<InstaResponse>({{"data", Value(std::move(entries))}});
    // Asked for 20 and given 21, the page drops the last item and keeps its id as the mark that
    // more follows. Given 20 or fewer, nothing is dropped and the page gets no pagination.
    if (std::int64_t(response->data.size()) > count) {
        auto extra = response->removeLastDataItem();
        response->pagination =
            vrnkit::VRObject::initWithInfo<InstaPagination>({{"next_max_id", Value(extra->insID)}});
    }
    if (!pagination) pagination = std::make_shared<InstaPagination>();
    pagination->next_max_id = response->pagination ? response->pagination->next_max_id : std::string();
    // Moves by the count asked for, not by the items received: the range is one of keys, so gaps
    // in the mirror must not shift the next start.
    pagination->next_max_index += count;
    complete(std::move(completion), std::move(response), std::nullopt);
}

// ---- the media API

void InstagramManager::fetchInstafeedCount(std::int64_t count, Completion completion) {
    if (count < 1) {
        complete(std::move(completion), nullptr,
                 feedError(kErrorInvalidCount, "a page holds at least one item"));
        return;
    }
    // The running request is the busy mark here, separate from the mirror's query.
    if (task) {
        complete(std::move(completion), nullptr,
                 feedError(kErrorBusy, "a page of the feed is still being read"));
        return;
    }
    if (pagination && pagination->isDone()) {
        complete(std::move(completion), nullptr, std::nullopt);
        return;
    }
    std::string base =
        services::BuildSettings::shared().string(services::BuildSettings::kPhotoFeedAPIBaseURL);
    const std::string token = getAccessToken(), userId = getUserId();
    auto baseURL = URL::parse(base);
    // The token travels in the URL: only to an https server (or one on this machine, for tests).
    const bool secure =
        baseURL && baseURL->host().size() > 0 &&
        (baseURL->scheme() == "https" || (baseURL->scheme() == "http" && baseURL->hasLoopbackHost()));
    // One code covers the three missing settings. The message names the address first, so a
    // missing token shows up only once the address is right.
    if (!secure || token.empty() || userId.empty()) {
        complete(std::move(completion), nullptr,
                 feedError(kErrorNotConfigured, !secure ? "the feed's API address is missing or not https"
                                                        : "the feed's account or access token is not set"));
        return;
    }
    // The base has at least one character here, because a host was parsed from it.
    if (base.back() != '/') base += '/';
    // Both values are encoded for the place they take, so a slash in the user id or an ampersand
    // in the token cannot change the shape of the address.
    std::string link = base + "v1/users/" + URL::percentEncode(userId, URL::Part::PathSegment) +
                       "/media/recent?access_token=" + URL::percentEncode(token, URL::Part::QueryItem) +
                       "&count=" + std::to_string(count);
    // The first page has no id to continue from and is asked for without one.
    if (pagination && !pagination->next_max_id.empty())
        link += "&max_id=" + URL::percentEncode(pagination->next_max_id, URL::Part::QueryItem);

    task = platform::net::URLSession::shared().dataTask(
        platform::net::URLRequest(std::move(link)),
        [completion](std::optional<platform::net::HTTPResponse> response,
                     std::optional<platform::net::NetError> error) {
            std::optional<Error> failure;
            if (error) failure = error->error();
            shared().apiAnswered(failure, response ? response->statusCode : 0,
                                 response ? response->body : std::string(), completion);
        });
    // Started after the task is stored, so the busy mark is already set when the answer comes.
    task->resume();
}

void InstagramManager::apiAnswered(std::optional<Error> failure, int status, const std::string& body,
                                   Completion completion) {
    task.reset();
    if (failure) {
        complete(std::move(completion), nullptr, std::move(failure));
        return;
    }
    // Anything but 200 is a failure, other success codes included. Like the other failures it
    // leaves the position alone, so the same page can be asked for again.
    if (status != 200) {
        complete(std::move(completion), nullptr,
                 feedError(kErrorHTTPStatus, "the feed's server answered " + std::to_string(status)));
        return;
    }
    std::string parseError;
    auto page = platform::foundation::Json::parse(body, &parseError);
    std::optional<std::string> problem = page ? feedShapeProblem(*page) : "the answer is not JSON";
    if (problem) {
        platform::foundation::log::warning("PhotoFeed: a page of the feed cannot be read (" + *problem + ")");
        complete(std::move(completion), nullptr, feedError(kErrorMalformed, *problem));
        return;
    }
    // The shape check has already proved that the page is a dictionary.
    auto response = vrnkit::VRObject::initWithInfo<InstaResponse>(*page->asDictionary());
    // The page's pagination becomes the manager's position (a copy); a page without one
    // leaves none, so the next call starts over.
    pagination = response->pagination ? std::make_shared<InstaPagination>(*response->pagination) : nullptr;
    complete(std::move(completion), std::move(response), std::nullopt);
}

} // namespace tintora
