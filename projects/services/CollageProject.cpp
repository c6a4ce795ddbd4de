/*
 * Stores the collage editor's settings as keyed values on one record, without keeping copies of
 * its own. A setter writes straight to the record and a getter reads it back, so what one screen
 * sets the next getter sees before any save. With no record, setters do nothing and getters give
 * zero, null or an empty result, so callers need no check first. Layouts and photo properties go
 * in as archived objects, the background colour as a dictionary of four numbers.
 */
#include "projects/services/CollageProject.h"

#include "platform/foundation/Log.h"

#include "projects/model/CoreDataModels.h"

#include "platform/foundation/UUID.h"
#include "platform/foundation/WallClock.h"

namespace tintora {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::graphics::Color;

void CollageProject::initNewRecord() {
    // This makes a collage record in place of the base class's kind. The guid goes in with the
    // insert, so the record has its identity from the start.
    dto = vrnkit::VRCoreObject::insertIntoContext<CollageDTO>(
        CoreDataModels::context(), {{"guid", platform::foundation::UUID::uuidString()}});
    if (dto) dto->setValueForKey("creationDate", platform::foundation::WallClock::now());
}

void CollageProject::setTempType(std::int64_t type) {
    if (dto) dto->setValueForKey("tempType", type);
}
std::int64_t CollageProject::getTempType() const {
    return dto ? dto->integerForKey("tempType") : 0;
}
void CollageProject::setLayoutNo(std::int64_t layoutNo) {
    if (dto) dto->setValueForKey("layoutNo", layoutNo);
}
std::int64_t CollageProject::getLayoutNo() const {
    return dto ? dto->integerForKey("layoutNo") : 0;
}

void CollageProject::setLayoutInfo(const std::shared_ptr<LayoutInfo>& info) {
    if (dto) dto->setArchivedObject("layoutInfo", info.get());
}
std::shared_ptr<LayoutInfo> CollageProject::getLayoutInfo() const {
    return dto ? dto->archivedObjectForKey<LayoutInfo>("layoutInfo") : nullptr;
}
void CollageProject::setCreativeLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info) {
    if (dto) dto->setArchivedObject("creativeLayoutInfo", info.get());
}
std::shared_ptr<CreativeLayoutInfo> CollageProject::getCreativeLayoutInfo() const {
    return dto ? dto->archivedObjectForKey<CreativeLayoutInfo>("creativeLayoutInfo") : nullptr;
}

void CollageProject::setBorderWidth(double v) {
    if (dto) dto->setValueForKey("borderWidth", v);
}
double CollageProject::getBorderWidth() const {
    return dto ? dto->doubleForKey("borderWidth") : 0;
}
void CollageProject::setBorderPadding(double v) {
    if (dto) dto->setValueForKey("borderPadding", v);
}
double CollageProject::getBorderPadding() const {
    return dto ? dto->doubleForKey("borderPadding") : 0;
}
void CollageProject::setBorderCornerRadius(double v) {
    if (dto) dto->setValueForKey("borderCornerRadius", v);
}
double CollageProject::getBorderCornerRadius() const {
    return dto ? dto->doubleForKey("borderCornerRadius") : 0;
}

// Null is a stored choice here, not a skipped write: it clears the colour kept before.
void CollageProject::setBorderBackgroundColor(const std::optional<Color>& color) {
    if (!dto) return;
    if (!color) {
        // An empty value is not a dictionary, so getBackgroundColor reads it back as no colour.
        dto->setValueForKey("backgroundColor", Value());
        return;
    }
    // The four key names must match those read in getBackgroundColor.
    dto->setValueForKey("backgroundColor", Dictionary{{"red", color->red},
                                                      {"green", color->green},
                                                      {"blue", color->blue},
                                                      {"alpha", color->alpha}});
}
std::optional<Color> CollageProject::getBackgroundColor() const {
    if (!dto) return std::nullopt;
    Value v = dto->valueForKey("backgroundColor");
    // A colour never set and a colour cleared look the same here, and both give nullopt.
    if (!v.isDictionary()) return std::nullopt;
    return Color(v["red"].toDouble(), v["green"].toDouble(), v["blue"].toDouble(), v["alpha"].toDouble());
}

void CollageProject::setBorderColorIndex(std::int64_t index) {
    if (dto) dto->setValueForKey("backgroundColorIndex", index);
}
std::int64_t CollageProject::getBorderColorIndex() const {
    return dto ? dto->integerForKey("backgroundColorIndex") : 0;
}

void CollageProject::setArrMediaProperty(const std::vector<std::shared_ptr<COLImageProperty>>& properties) {
    if (dto) dto->setArchivedObjects("arrMediaProperty", properties);
}
// A list of nine comes back whole; a list of ten gives an empty result, not its first nine. The
// record keeps its stored list either way.
std::vector<std::shared_ptr<COLImageProperty>> CollageProject::getArrMediaProperty() const {
    if (!dto) return {};
    auto list = dto->archivedObjectsForKey<COLImageProperty>("arrMediaProperty");
    // A collage holds at most nine photos: a longer stored list is not a collage's.
    if (list.size() > 9) {
        platform::foundation::log::warning("CollageProject: the stored photo list is too long; ignored");
        return {};
    }
    return list;
}

} // namespace tintora
