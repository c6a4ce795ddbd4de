#pragma once
// Finds the one main subject of a photo without a trained model, or says there is none.
//
// On a small copy the photo is cut into superpixels; each is scored by how weakly it connects to
// the photo's border (background touches the border along much of its outline, a subject does
// not) and by its colour contrast against the background near it, and the scores are smoothed
// over neighbouring superpixels. GrabCut, seeded from that map (sure subject where it is high,
// sure background where it is low) and from any faces or caller-given subject, draws the subject;
// the largest region is kept. Parts of it that long straight runs of its outline bound, that are
// of one colour, nearly fill their bounding box and stand above the rest are things behind the
// subject (books, boxes): they are removed, and when that took much the subject is cut again with
// its colours learnt from its surest part; things of many colours behind it (a sofa with its
// cushions) go when a cut from its surest part drops them from above and beside it. Parts the
// map scores low (dark tyres under a red tank or a car body) join next: neighbouring
// superpixels that are no background, hang below or beside the subject, are bounded by a sharp
// edge and are no cast shadow; where such superpixels run on into salient ground (a pot on a
// rug), what hangs below the subject within its width is cut from that ground by GrabCut. Beside
// this, unless faces or the caller vouch for the subject, it is decided on finer superpixels too:
// when the map is unsure of the first subject and the finer one keeps it and adds a part hanging
// below (a terracotta pot the coarse superpixels merged with a brown floor), the finer one is
// taken. Where the photo shows a shallow focus (sharp and out-of-focus textured areas both cover a
// fair share of it), out-of-focus ground that joined the sharp subject along the subject's outline
// (a blurred flower behind a sharp one) is dropped, unless most of the blur lies in the subject (a
// flower's own petals curving out of focus). On a ~250-px copy
// GrabCut then settles a band around the outline (the coarse copy's outline is a coarse pixel off); the
// outline is fitted to the photo's edges on a ~400-px copy (guided filter) and stretched to the size asked
// for.
//
// The result carries a confidence: how far apart the subject's and the background's colours are,
// how clearly the map singles the region out, how little of its outline runs along the photo's
// border, whether no long straight row or column of its outline lacks an edge in the photo, and
// whether it is large enough to be the photo's subject. A subject beside other salient things
// keeps a middling confidence: a mask the user can correct beats none.
// Below `minConfidence` the mask is all background: the caller starts from the plain photo.
//
// With an object detector, its most confident box (scoring at least `minObjectScore`, or
// `minAnimalScore` for an animal) comes first: GrabCut cuts the object out inside it, on the part of
// the photo around the box read at a size of its own (outside the box is background), and the outline
// is fitted to the photo's edges as above. Where the detector finds nothing it trusts, or a second box
// apart from the first is nearly as confident, the rules above decide; where its box covers more than
// half the photo they decide inside the box (and the caller's sure subject, which is kept), and the
// ground they keep that the box's own cut leaves out where it runs out of the box is taken away. Where
// they find no subject they are confident of, that large box is cut after all, or, without a trusted
// box, a less sure one that covers a small part of the photo. The rules start beside the detector,
// since most photos it does not settle by itself need them, and are told to stop where a box does.
// Faces the caller hands over bypass the detector. A faceless person's map handed over waits for the
// detector, which knows people and animals: it seeds the subject only where one of those holds most
// of it, and the rules then start with it; a box that settles the photo is cut without it.
//
// Stateless apart from its options, face detector and object detector; thread-safe.

#include "platform/graphics/Image.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/GreyMask.h"
#include "platform/ml/ObjectDetectionNetwork.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ml {

// Where a sure subject handed over comes from.
enum class SureSubjectSource {
    Caller,         // the caller's own word: kept as it stands
    FacelessPerson, // something person-shaped that no face confirmed: a person seen from behind or an
                    // animal, or a false alarm (an apple, a carpet of leaves) that only the object
                    // detector can tell apart
};

struct SalientObjectOptions {
    int workingSide = 400;       // longer side of the copy whose outline is refined
    int coarseSide = 200;        // longer side of the copy the subject is decided on
    int superpixels = 300;       // superpixels the coarse copy is cut into
    int iterations = 3;          // GrabCut iterations on the coarse copy
    int bandSide = 250;          // longer side of the copy the coarse outline is settled on
    double bandShare = 0.06;     // band around the coarse outline settled there (0: none)
    int bandIterations = 1;      // GrabCut iterations in that band
    bool useFaces = true;        // seed with detected faces
    double minConfidence = 0.35; // below it the mask is all background
    double minObjectScore = 0.3; // a detected object seeds the subject from this score
    double minAnimalScore = 0.2; // a detected animal seeds it from this one
};

// What one detection found and where its time went (milliseconds per step).
struct SalientObjectReport {
    double confidence = 0;   // 0..1; 1 when a face or the caller's sure subject vouches for the subject
    bool found = false;      // the mask holds a subject
    bool fromObject = false; // the subject was cut from a detected object's box
    double detect = 0;       // the object detector
    double prepare = 0;      // the working and coarse copies of the photo
    double faces = 0;        // the face search, side by side with the superpixels and saliency
    double superpixels = 0;
    double saliency = 0; // background connectivity, contrast and smoothing over the superpixels
    double grabCut = 0;
    double ground = 0; // ground standing behind the subject removed, the subject cut again if need be
    double refine = 0; // main region, confidence, outline fitted to the photo's edges
    double output = 0; // the mask at the size and polarity asked for
};

class SalientObjectDetector {
public:
    using Options = SalientObjectOptions;

    SalientObjectDetector();
    explicit SalientObjectDetector(Options options, const FaceDetector* faces = &FaceDetector::shared(),
                                   std::shared_ptr<const ObjectDetectionNetwork> objects = nullptr);

    // The subject mask at `outputWidth` × `outputHeight` (the upright photo's pixel size when 0).
    // A photo without any structure (uniform colour), or without one subject the detector is
    // confident of, gives a mask that is all background. Nothing only when the photo cannot be
    // processed at all (logged).
    // With `report`, what was found and the time per step are written there.
    std::optional<GreyMask> detect(const graphics::Image& image, MaskPolarity polarity, int outputWidth = 0,
                                   int outputHeight = 0, SalientObjectReport* report = nullptr) const;

    // The same, with faces the caller already found (upright photo pixels) instead of detecting them.
    std::optional<GreyMask> detect(const graphics::Image& image, const std::vector<FaceObservation>& faces,
                                   MaskPolarity polarity, int outputWidth = 0, int outputHeight = 0,
                                   SalientObjectReport* report = nullptr) const;

    // The same, with `sureSubject` (a map of the upright photo at any size, in its own polarity) as
    // sure subject where it is at least half subject: the result keeps it and grows from it. A
    // faceless person's map is kept only where the object detector (when there is one) reports a
    // person or an animal whose box holds most of it; elsewhere the photo is read as without it.
    std::optional<GreyMask> detect(const graphics::Image& image, const GreyMask& sureSubject,
                                   MaskPolarity polarity, int outputWidth = 0, int outputHeight = 0,
                                   SalientObjectReport* report = nullptr,
                                   SureSubjectSource source = SureSubjectSource::Caller) const;

    // A segmentation network's map of the photo (any size, its own polarity) fitted to the photo's
    // colours and edges: its sure parts seed a cut on the working copy. The subject at `outputWidth` ×
    // `outputHeight` (the upright photo's size when 0); nothing when the photo cannot be processed.
    std::optional<GreyMask> fitToPhoto(const graphics::Image& image, const GreyMask& map,
                                       MaskPolarity polarity, int outputWidth = 0,
                                       int outputHeight = 0) const;

    // The subject `ruled` (this detector's answer, at any size, in its own polarity) held to a
    // segmentation network's map of the photo that is unsure of the subject as a whole but sure of a
    // part of it (a leaf's lobes among fallen leaves): where `ruled` reaches well beyond the region
    // around what the map marks, the subject is cut again inside that region, seeded by the map's
    // sure part and by `ruled` there. At `ruled`'s size and polarity; nothing where the map is sure of
    // no part or `ruled` keeps to the region (then `ruled` stands), or when the cut fails (logged).
    std::optional<GreyMask> boundByMap(const graphics::Image& image, const GreyMask& ruled,
                                       const GreyMask& map) const;

    const Options& options() const { return m_options; }

private:
    std::optional<GreyMask> run(const graphics::Image& image, const std::vector<FaceObservation>* knownFaces,
                                const GreyMask* sureSubject, SureSubjectSource source, MaskPolarity polarity,
                                int outputWidth, int outputHeight, SalientObjectReport* report) const;
    Options m_options;
    const FaceDetector* m_faces;
    std::shared_ptr<const ObjectDetectionNetwork> m_objects;
};

} // namespace platform::ml
