#pragma once
// The converter between Values and the JSON library's nodes, for the few sources that read or
// write JSON node by node (keyed archives, the view inspector). It is the only foundation header
// that includes the JSON library: everyone else reads and writes Values through Json.h, so the
// library's heavy templates are compiled where JSON is really handled.

#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

namespace platform::foundation {

class JsonNodes {
public:
    // `Value::Object` members cannot be written and become null.
    static nlohmann::json toJson(const Value& value, Json::Form form = Json::Form::Plain);
    // nullopt with a message when the node nests deeper than `maxDepth`, or (Tagged) holds
    // a malformed or unknown tagged object.
    static std::optional<Value> fromJson(const nlohmann::json& json, Json::Form form = Json::Form::Plain,
                                         std::string* error = nullptr, int maxDepth = Json::kMaxDepth);
    // The same, taking the tree apart as it is read (a parsed document read once), so that
    // the document and its value are not both held whole.
    static std::optional<Value> fromJson(nlohmann::json&& json, Json::Form form = Json::Form::Plain,
                                         std::string* error = nullptr, int maxDepth = Json::kMaxDepth);
    // A parser error as it may be logged: the parser quotes the text it stopped at, which may
    // be a secret (a key in a snapshot), so only the position is kept.
    static std::string parserMessage(const std::string& what) {
        std::string message = what;
        if (auto quoted = message.find("; last read:"); quoted != std::string::npos) message.erase(quoted);
        return message;
    }
};

} // namespace platform::foundation
