#pragma once
// Adopted by the screens that take part in a zoom transition between screens. The hooks
// let a screen hide and show its own views around the animation.

#include "ui/TransitioningProperty.h"

#include <memory>

namespace tintora {

class ProjectTransitioningProtocol {
public:
    virtual ~ProjectTransitioningProtocol() = default;
    virtual std::shared_ptr<TransitioningProperty> getToTransitionView() = 0;
    virtual std::shared_ptr<TransitioningProperty> getFromTransitionView() = 0;
    virtual void actionBeforeFromTransition() {}
    virtual void actionAfterFromTransition() {}
    virtual void actionBeforeToTransition() {}
    virtual void actionAfterToTransition() {}
};

} // namespace tintora
