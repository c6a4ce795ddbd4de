#pragma once
// One prompt style of the text-to-image service: the name shown and sent as "style_preset".

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class PromptSyleModel {
public:
    std::optional<std::string> prompt;
};

using PromptSyleModelPtr = std::shared_ptr<PromptSyleModel>;

} // namespace tintora
