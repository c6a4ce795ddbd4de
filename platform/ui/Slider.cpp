/*
 * Maps a number between m_min and m_max to a thumb position on a horizontal track and back again.
 * thumbRectForBounds goes from value to position and valueForThumbCenterX is its inverse; draw and
 * beginTracking share the former, so the thumb that is drawn is the one that can be grabbed. A
 * drag runs beginTracking, continueTracking and endTracking in that order, with m_grabOffset and
 * m_changedWhileTracking carrying state between them. Values are stored through setValue, which
 * clamps and asks for a redraw but sends no event, so the tracking methods send it themselves.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform::ui {

void Slider::setValue(double v, bool) {
    // std::clamp requires its low bound not to exceed its high bound, which the inner max
    // guarantees.
    v = std::clamp(v, m_min, std::max(m_min, m_max));
    if (v == m_value) return;
    m_value = v;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    m_min = v;
    // The bounds push each other to stay ordered: with a range of 0 to 1, a minimum of 5 gives 5
    // to 5, and the setValue below then moves the value to 5.
    if (m_max < m_min) m_max = m_min;
    setValue(m_value);
}

void Slider::setMaximumValue(double v) {
    m_max = v;
    if (m_min > m_max) m_min = m_max;
    setValue(m_value);
}

void Slider::setThumbImage(ImagePtr image, unsigned st) {
    m_thumbImages[st] = std::move(image);
    setNeedsDisplay();
}

// Falls back from the exact state to the plain highlighted image, if that bit is set, and then to
// the normal one. An entry holding a null image counts as unset in the first two steps, so the
// search goes on.
ImagePtr Slider::thumbImage(unsigned st) const {
    auto it = m_thumbImages.find(st);
    if (it != m_thumbImages.end() && it->second) return it->second;
    if (st & ControlStateHighlighted) {
        it = m_thumbImages.find(ControlStateHighlighted);
        if (it != m_thumbImages.end() && it->second) return it->second;
    }
    it = m_thumbImages.find(ControlStateNormal);
    return it != m_thumbImages.end() ? it->second : nullptr;
}

void Slider::setMinimumTrackImage(ImagePtr image, unsigned st) {
    m_minTrackImages[st] = std::move(image);
    setNeedsDisplay();
}

void Slider::setMaximumTrackImage(ImagePtr image, unsigned st) {
    m_maxTrackImages[st] = std::move(image);
    setNeedsDisplay();
}

Size Slider::thumbSize() const {
    if (auto img = currentThumbImage()) return img->size();
    return {kThumbSize, kThumbSize};
}

// The end images take room from the track, plus a gap of 4: in bounds 200 wide, a minimum image 20
// wide makes the track start at 24 and leaves 176. The width stops at 0 when the images fill the
// bounds.
Rect Slider::trackRectForBounds(const Rect& b) const {
    double left = minimumValueImage ? minimumValueImage->size().width + 4 : 0;
    double right = maximumValueImage ? maximumValueImage->size().width + 4 : 0;
    return Rect(b.x() + left, b.midY() - kTrackHeight / 2, std::max(0.0, b.width() - left - right),
                kTrackHeight);
}

Rect Slider::thumbRectForBounds(const Rect& b, const Rect& track, double value) const {
    (void)b;
    Size ts = thumbSize();
    double span = m_max - m_min;
    // An empty range would divide by zero, so the thumb then rests at the left end.
    double f = span > 0 ? (value - m_min) / span : 0;
    f = std::clamp(f, 0.0, 1.0);
    // The thumb stays inside the track, so its left edge travels the track width less its own
    // width. With a track of 200, a thumb of 28 and a fraction of 0.5, x is 86 and the centre is
    // 100.
    double x = track.x() + (track.width() - ts.width) * f;
    return Rect(x, track.midY() - ts.height / 2, ts.width, ts.height);
}

double Slider::valueForThumbCenterX(double x) const {
    Rect track = trackRectForBounds(bounds());
    double tw = thumbSize().width;
    double travel = track.width() - tw;
    if (travel <= 0) return m_min;
    // Undoes thumbRectForBounds: with the same track and thumb, a centre at 100 gives (100 - 14) /
    // 172 = 0.5.
    double f = std::clamp((x - track.x() - tw / 2) / travel, 0.0, 1.0);
    return m_min + f * (m_max - m_min);
}

bool Slider::beginTracking(Touch* touch, const Event*) {
    Point p = touch->locationInView(this);
    Rect thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), m_value);
    // A negative inset enlarges the rectangle, so a touch slightly off the thumb still grabs it;
    // one further away on the track is refused.
    if (!thumb.insetBy(-kThumbTouchMargin, -kThumbTouchMargin).contains(p)) return false;
    // Remembers how far from the thumb's centre the finger landed; without it the value would jump
    // on the first move.
    m_grabOffset = p.x - thumb.midX();
    m_changedWhileTracking = false;
    return true;
}

bool Slider::continueTracking(Touch* touch, const Event*) {
    double old = m_value;
    setValue(valueForThumbCenterX(touch->locationInView(this).x - m_grabOffset));
    // Compared after setValue, because clamping can leave the value where it was, for example when
    // dragging past an end.
    if (m_value != old) {
        m_changedWhileTracking = true;
        if (continuous) sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void Slider::endTracking(Touch* touch, const Event* event) {
    // Applies the lift position first, so the last bit of travel counts; in continuous mode this
    // call also sends the final event.
    continueTracking(touch, event);
    if (!continuous && m_changedWhileTracking) sendActionsForControlEvents(ControlEventValueChanged);
    m_changedWhileTracking = false;
}

Size Slider::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : 118, 31};
}

void Slider::draw(graphics::DrawingContext& ctx, const Rect&) {
    Rect track = trackRectForBounds(bounds());
    Rect thumb = thumbRectForBounds(bounds(), track, m_value);
    Color minColor = minimumTrackTintColor.value_or(effectiveTintColor());
    Color maxColor = maximumTrackTintColor.value_or(Color::white(0.8));
    // The two track parts meet under the thumb's centre, where the thumb covers the seam.
    double split = thumb.midX();
    auto minIt = m_minTrackImages.find(ControlStateNormal);
    auto maxIt = m_maxTrackImages.find(ControlStateNormal);
    Rect minPart(track.x(), track.y(), split - track.x(), track.height());
    Rect maxPart(split, track.y(), track.maxX() - split, track.height());
    if (minIt != m_minTrackImages.end() && minIt->second) {
        Rect r(track.x(), bounds().midY() - minIt->second->size().height / 2, minPart.width(),
               minIt->second->size().height);
        ctx.drawImage(minIt->second, r);
    } else {
        ctx.setFillColor(minColor);
        ctx.fillRect(minPart);
    }
    if (maxIt != m_maxTrackImages.end() && maxIt->second) {
        Rect r(split, bounds().midY() - maxIt->second->size().height / 2, maxPart.width(),
               maxIt->second->size().height);
        ctx.drawImage(maxIt->second, r);
    } else {
        ctx.setFillColor(maxColor);
        ctx.fillRect(maxPart);
    }
    if (minimumValueImage)
        ImageView::drawImage(ctx, minimumValueImage, ContentMode::Center,
                             Rect(0, 0, minimumValueImage->size().width, bounds().height()));
    if (maximumValueImage)
        ImageView::drawImage(ctx, maximumValueImage, ContentMode::Center,
                             Rect(bounds().maxX() - maximumValueImage->size().width, 0,
                                  maximumValueImage->size().width, bounds().height()));
    if (auto img = currentThumbImage()) {
        ctx.drawImage(img, thumb);
    } else {
        // A faint disc one point lower serves as the shadow and must be drawn before the thumb.
        ctx.setFillColor(Color::black().withAlpha(0.15));
        ctx.fillEllipse(thumb.offsetBy(0, 1));
        ctx.setFillColor(thumbTintColor.value_or(Color::white()));
        ctx.fillEllipse(thumb.insetBy(0.5, 0.5));
    }
}

} // namespace platform::ui
