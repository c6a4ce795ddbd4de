#pragma once
// What a text view asks and tells its delegate. Ranges are byte ranges of the UTF-8 text.

#include "platform/ui/TextFieldDelegate.h"

namespace platform::ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView* tv) {
        (void)tv;
        return true;
    }
    virtual void textViewDidBeginEditing(TextView* tv) { (void)tv; }
    virtual bool textViewShouldEndEditing(TextView* tv) {
        (void)tv;
        return true;
    }
    virtual void textViewDidEndEditing(TextView* tv) { (void)tv; }
    virtual bool textViewShouldChangeTextInRange(TextView* tv, TextRange range,
                                                 const std::string& replacement) {
        (void)tv, (void)range, (void)replacement;
        return true;
    }
    virtual void textViewDidChange(TextView* tv) { (void)tv; }
};

} // namespace platform::ui
