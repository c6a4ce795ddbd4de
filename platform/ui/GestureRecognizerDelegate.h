/*
 * Offers a set of yes-or-no questions about gesture recognisers, each with a default answer, so an
 * implementer overrides only the ones it cares about. The defaults let a recogniser begin and
 * receive touches, while simultaneous recognition and extra failure requirements stay off until an
 * override returns true.
 */
#pragma once
// Lets an owner veto or combine recognisers. Every method has the platform's default.

namespace platform::ui {

class GestureRecognizer;
class Touch;

class GestureRecognizerDelegate {
public:
    // Virtual, so deleting an implementation through a pointer to this interface runs its own
    // destructor.
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* g) {
        (void)g;
        return true;
    }
    virtual bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer* g,
                                                                        GestureRecognizer* other) {
        (void)g;
        (void)other;
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer* g, Touch* touch) {
        (void)g;
        (void)touch;
        return true;
    }
    // Dynamic failure requirements, asked while a touch sequence starts.
    virtual bool gestureRecognizerShouldRequireFailureOfGestureRecognizer(GestureRecognizer* g,
                                                                          GestureRecognizer* other) {
        (void)g;
        (void)other;
        return false;
    }
    // As in UIKit, this is the method above with the roles swapped: here `other` waits for `g` to
    // fail.
    virtual bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(GestureRecognizer* g,
                                                                            GestureRecognizer* other) {
        (void)g;
        (void)other;
        return false;
    }
};

} // namespace platform::ui
