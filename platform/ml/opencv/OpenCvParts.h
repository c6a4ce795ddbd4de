/*
 * Declares free functions that load networks, run them on photos and turn the results into masks
 * or detections. Loaders hand back a shared Impl, which the matching run and forward-again
 * functions take by reference, so loading comes first. Finding a person is split in stages that
 * share one PersonFind: locatePerson fills it, then confirmFace reads its probability map and
 * drawPerson its refinement.
 */
#pragma once
// The module's functions behind the front's table (MlModule.h), one per piece of work of the
// front's classes that needs OpenCV. Each keeps the behaviour the front's documentation gives.

#include "platform/ml/MlModule.h"
#include <atomic>

namespace platform::ml::opencv {

GreyMask resizeMask(const GreyMask& mask, int width, int height);
GreyMask maskFromImage(const graphics::Image& image, MaskPolarity polarity);

std::shared_ptr<FaceDetector::Cascade> loadCascade(const std::string& path);
std::vector<FaceObservation> detectFaces(const FaceDetector& detector, const graphics::Image& image);

// inputShape is a plain pointer to the caller's array, so the compiler does not check that it
// holds three ints.
std::shared_ptr<TfliteNetwork::Impl> loadNetwork(const std::vector<std::uint8_t>& bytes, int inputShape[3],
                                                 std::string* error);
std::vector<float> runNetwork(TfliteNetwork::Impl& network, const int inputShape[3],
                              const std::vector<float>& nhwc, std::vector<int>* shape);
void forwardAgain(TfliteNetwork::Impl& network);

std::shared_ptr<SegmentationModel::Impl>
loadModel(const std::string& path, const SegmentationModelOptions& options, std::string* error);
std::optional<GreyMask> predictAtModelSize(SegmentationModel::Impl& model,
                                           const SegmentationModelOptions& options,
                                           const graphics::Image& image, MaskPolarity polarity);
SegmentationRunner modelRunner(const SegmentationModel::Impl& model);
void forwardModelAgain(SegmentationModel::Impl& model);

// stop is reached through a pointer to const, so setting it is left to the caller.
std::optional<GreyMask> detectSubject(const SalientObjectOptions& options, const FaceDetector* faces,
                                      const graphics::Image& image,
                                      const std::vector<FaceObservation>* knownFaces,
                                      const GreyMask* sureSubject, MaskPolarity polarity, int outputWidth,
                                      int outputHeight, SalientObjectReport* report,
                                      const std::atomic<bool>* stop);
std::optional<GreyMask> cutObject(const SalientObjectOptions& options, const graphics::Image& image,
                                  const ObjectDetection& object, ObjectCut how, const GreyMask* sureSubject,
                                  MaskPolarity polarity, int outputWidth, int outputHeight,
                                  SalientObjectReport* report);
std::optional<GreyMask> fitMapToPhoto(const SalientObjectOptions& options, const graphics::Image& image,
                                      const GreyMask& map, MaskPolarity polarity, int outputWidth,
                                      int outputHeight);
std::optional<GreyMask> trimToObject(const GreyMask& ruled, const GreyMask& cut,
                                     const ObjectDetection& object, const GreyMask* sureSubject);
std::optional<GreyMask> boundByMap(const SalientObjectOptions& options, const graphics::Image& image,
                                   const GreyMask& ruled, const GreyMask& map);

std::shared_ptr<ObjectDetectionNetwork::Impl> loadObjectNetwork(const std::vector<std::uint8_t>& graph,
                                                                const std::vector<std::uint8_t>& weights,
                                                                const std::string& weightsName,
                                                                int* inputSide, std::string* error);
std::vector<ObjectDetection> detectObjects(ObjectDetectionNetwork::Impl& network,
                                           const graphics::Image& image, double minScore, int maxResults);
void forwardObjectsAgain(ObjectDetectionNetwork::Impl& network);

// Takes the landscape network when the photo is at least as wide in proportion as that network's
// input. The photo is fitted, centred and edge-padded, then the padding is cropped off the map: at
// 256 by 256, a 4000 by 3000 photo becomes 256 by 192 with 32 rows above and below. located runs
// before the refinement exists, so drawPerson gives an empty mask there. Times are added to, not
// reset.
std::optional<PersonFind> locatePerson(const TfliteNetwork& square, const TfliteNetwork& landscape,
                                       const graphics::Image& image, PersonStageTimes* times,
                                       const std::function<void(const PersonFind&)>& located);
// A face counts when its centre lies where the map is at least 0.5. Faces already found are tried
// first, then the head, then the whole person. False also covers a null detector, too small a
// person or an OpenCV error.
bool confirmFace(const FaceDetector* faces, const graphics::Image& image, const PersonFind& found);
// Each pixel is a times grey plus b, clamped to a byte: a 0.5, b 20 and grey 100 give 70, or 185
// for SubjectDark. If either size is zero or less, both come from the upright photo.
GreyMask drawPerson(const graphics::Image& image, const PersonFind& found, MaskPolarity polarity, int width,
                    int height);

} // namespace platform::ml::opencv
