/*
 * Serialises the request to compact JSON; ordered_json keeps insertion order, so the order of the
 * statements is the order of the keys.
 */
#include "serverprocessing/PostData.h"

#include <nlohmann/json.hpp>

namespace tintora {

std::string PostData::json() const {
    nlohmann::ordered_json body;
    body["cfg_scale"] = cfg_scale;
    body["height"] = height;
    body["width"] = width;
    body["samples"] = samples;
    body["text_prompts"] = nlohmann::ordered_json::array();
    for (const auto& p : text_prompts)
        body["text_prompts"].push_back({{"text", p.text}, {"weight", p.weight}});
    if (style_preset) body["style_preset"] = *style_preset;
    body["steps"] = steps;
    // The texts must be valid UTF-8, or dump throws.
    return body.dump();
}

} // namespace tintora
