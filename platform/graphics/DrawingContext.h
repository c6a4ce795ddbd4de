#pragma once
// A drawing context over Cairo: the platform's bitmap graphics context. Coordinates are in
// points with the origin at the top left; the context's scale maps points to pixels.
// Drawing into an image context and taking `makeImage()` gives a premultiplied BGRA image.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace platform::graphics {

enum class BlendMode { Normal, Copy, Multiply, Clear, SourceIn, DestinationIn, DestinationOut, Screen };
enum class InterpolationQuality { None, Low, Medium, High };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
// Exact: the shape's alpha blurred at device resolution. Coarse: drawn and blurred on a grid
// up to four times coarser and scaled back up (see CoarseShadow.h), for blurs of 3 pixels of
// deviation or more; it looks the same within a few levels of alpha and is several times
// cheaper, and the shape is clipped only to the clip's bounding box before blurring.
enum class ShadowQuality { Exact, Coarse };

struct GradientStop {
    double location; // 0…1
    Color color;
};

class DrawingContext {
public:
    // An offscreen bitmap of `size` points at `scale` pixels per point, cleared to
    // transparent (or opaque black when `opaque`). nullptr for an empty size.
    static std::unique_ptr<DrawingContext> createImageContext(Size size, bool opaque = false,
                                                              double scale = 1.0);
    // Draws into an existing Cairo context (the view renderer and the window host use this).
    static std::unique_ptr<DrawingContext> wrap(cairo_t* cr, Size size, double scale);
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    Size size() const;    // points
    double scale() const; // pixels per point
    cairo_t* cairo() const;

    void saveState();
    void restoreState();

    // Current transform (CTM) edits, applied before what is already set.
    void translate(double x, double y);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform currentTransform() const; // in points

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(double w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(const std::vector<double>& lengths, double phase = 0);
    void setAlpha(double alpha); // global alpha for later fills, strokes and images
    void setBlendMode(BlendMode mode);
    void setInterpolationQuality(InterpolationQuality q);
    void setShouldAntialias(bool on);
    // A shadow beneath later fills and strokes (until cleared or the state is restored):
    // the shape's alpha, blurred by `blur` points (a Gaussian of deviation blur / 2), moved by
    // `offset` and painted in `color` under the shape. A colour with alpha 0 means no shadow.
    void setShadow(const Color& color, Point offset, double blur);
    void clearShadow() { setShadow(Color::clear(), {}, 0); }
    void setShadowQuality(ShadowQuality quality); // kept with the state, Exact by default

    Color fillColor() const;
    Color strokeColor() const;
    double alpha() const;
    BlendMode blendMode() const;

    // Runs custom Cairo drawing (text, for instance) under this context's blend mode and mask
    // clip. `op` gets the cairo context with the operator already set and the global alpha,
    // which it multiplies into its own source.
    void drawCustom(const std::function<void(cairo_t* cr, double alpha)>& op);
    // Makes `c` (times `alpha`) the Cairo source of `cr`: a plain colour, or a pattern
    // colour's tile repeated from this context's origin under the current transform. For
    // custom drawing that paints with a caller's colour.
    void setCairoSource(cairo_t* cr, const Color& c, double alpha) const;
    // The same from a context whose points-to-device matrix is `base`.
    static void setCairoSource(cairo_t* cr, const Color& c, double alpha, const cairo_matrix_t& base);

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r); // to transparent
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);
    void fillPath(const BezierPath& p); // uses the path's even-odd flag
    // Strokes with the path's line width/cap/join when the path sets any of them away from
    // the defaults (1, butt, miter); otherwise with the context's line settings.
    void strokePath(const BezierPath& p);
    void clipToRect(const Rect& r);
    void clipToPath(const BezierPath& p);
    // Clips to the image's alpha, stretched over `r` (a mask image).
    void clipToMask(const Rect& r, const ImagePtr& mask);

    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                            bool extendBefore = true, bool extendAfter = true);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                            Point endCenter, double endRadius);

    // Draws `image` upright (its orientation applied) stretched into `r`.
    void drawImage(const ImagePtr& image, const Rect& r);
    // Draws an image with a blend mode and alpha without changing the context's state.
    void drawImage(const ImagePtr& image, const Rect& r, BlendMode mode, double alpha);

    // A snapshot of the bitmap at the context's pixel size and scale (orientation Up).
    ImagePtr makeImage() const;
    // Appends `path` to the current Cairo path (quadratic segments become cubics). Shared
    // with the view renderer, which draws layer shapes straight on Cairo.
    static void appendPath(cairo_t* cr, const BezierPath& path);

    // Raw pixel access to an image context (premultiplied BGRA; nullptr for wrapped contexts).
    std::uint8_t* pixelData();
    int pixelWidth() const;
    int pixelHeight() const;
    int bytesPerRow() const;

    // A Cairo image surface over the image's stored pixels (no copy, orientation not applied);
    // the surface keeps the image alive. The caller destroys it with cairo_surface_destroy.
    static cairo_surface_t* surfaceForImage(const ImagePtr& image);

private:
    DrawingContext() = default;
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::graphics
