#pragma once
// Whether anything was drawn on a Cairo context through a DrawingContext: every drawing
// operation marks the context, and so does handing out the raw Cairo context (whoever
// takes it may paint). The view renderer reads the mark to keep no bitmap for a view
// whose drawing painted nothing, without scanning its pixels.

typedef struct _cairo cairo_t;

namespace platform::graphics {

void markDrawnOn(cairo_t* cr);
bool wasDrawnOn(cairo_t* cr);

} // namespace platform::graphics
