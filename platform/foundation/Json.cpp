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
        if (error) *error = JsonNodes::parserMessage(e.what());
        return std::nullopt;
    }
    // The library takes a NUL byte for the end of the text: one inside or before the value
    // leaves the value unfinished (refused above), so a text that read holds its NUL after
    // the value, and nothing may follow the value.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error)
            *error =
                "syntax error at byte " + std::to_string(nul) + ": unexpected character after the document";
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
