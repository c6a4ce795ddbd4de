#pragma once
// A tile that shrinks while pressed and tells its delegate of a tap once the spring-back
// ends, but only when the finger did not move between touching down and lifting.

#include "platform/ui/View.h"
#include "ui/HighlightableUIViewDelegate.h"
#include "ui/PressAnimation.h"

#include <memory>

namespace tintora {

class HighlightableUIVIew : public platform::ui::View, public PressAnimation {
public:
    using View::View;
    static std::shared_ptr<HighlightableUIVIew> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<HighlightableUIVIew>(frame);
    }
    std::string className() const override { return "HighlightableUIVIew"; }

    std::weak_ptr<HighlightableUIViewDelegate> delegate;

    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesMoved(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesEnded(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesCancelled(const std::set<platform::ui::Touch*>& touches,
                          const platform::ui::Event* event) override;
};

} // namespace tintora
