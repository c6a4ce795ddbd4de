#pragma once
// The JSON body of one text-to-image request, and its one prompt.

#include <optional>
#include <string>
#include <vector>

namespace tintora {

struct Prompt {
    std::string text;
    double weight = 0.5;
};

struct PostData {
    int cfg_scale = 7;
    int height = 512;
    int width = 512;
    int samples = 1;
    std::vector<Prompt> text_prompts;
    std::optional<std::string> style_preset; // left out of the JSON when absent
    int steps = 50;

    // The keys in this order: cfg_scale, height, width, samples, text_prompts (text, weight),
    // style_preset (when present), steps.
    std::string json() const;
};

} // namespace tintora
