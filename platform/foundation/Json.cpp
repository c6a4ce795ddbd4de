#include "platform/foundation/Json.h"

#include "platform/foundation/JsonNodes.h"

namespace platform::foundation {

using nlohmann::json;

std::optional<Value> Json::parse(std::string_view text, std::string* error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // Not only syntax: a number too large for a double (1e309) is refused as out of range.
        // The parser quotes the text it stopped at; that text may be a secret (a key in a
        // snapshot), and errors reach the log, so only the position is kept.
        if (error) {
            std::string message = e.what();
            if (auto quoted = message.find("; last read:"); quoted != std::string::npos)
                message.erase(quoted);
            *error = std::move(message);
        }
        return std::nullopt;
    }
    return JsonNodes::fromJson(std::move(doc), Form::Plain, error);
}

std::optional<Value> Json::parse(const Data& bytes, std::string* error) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::string Json::serialize(const Value& value, int indent) {
    return JsonNodes::toJson(value).dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace platform::foundation
