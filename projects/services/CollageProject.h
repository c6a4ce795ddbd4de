#pragma once
// The collage editor's project: its record is a collage record, which adds the layout
// choice, per-cell layout state, border settings, background colour and the photo list.
// Setters change the record only; the next save of the context makes them durable.

#include "projects/model/CollageDTO.h"
#include "projects/services/Project.h"

#include "collage/model/COLImageProperty.h"
#include "collage/model/CreativeLayoutInfo.h"
#include "collage/model/LayoutInfo.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "collage/model/CollageTemplateType.h"

namespace tintora {

class CollageProject : public Project {
public:
    std::string className() const override { return "CollageProject"; }
    std::shared_ptr<CollageDTO> collageDTO() const { return std::dynamic_pointer_cast<CollageDTO>(dto); }

    void setTempType(std::int64_t type);
    std::int64_t getTempType() const;
    void setLayoutNo(std::int64_t layoutNo);
    std::int64_t getLayoutNo() const;
    void setLayoutInfo(const std::shared_ptr<LayoutInfo>& info);
    std::shared_ptr<LayoutInfo> getLayoutInfo() const;
    void setCreativeLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info);
    std::shared_ptr<CreativeLayoutInfo> getCreativeLayoutInfo() const;
    // Border values read back at single precision.
    void setBorderWidth(double width);
    double getBorderWidth() const;
    void setBorderPadding(double padding);
    double getBorderPadding() const;
    void setBorderCornerRadius(double radius);
    double getBorderCornerRadius() const;
    void setBorderBackgroundColor(const std::optional<platform::graphics::Color>& color);
    std::optional<platform::graphics::Color> getBackgroundColor() const;
    void setBorderColorIndex(std::int64_t index);
    std::int64_t getBorderColorIndex() const;
    void setArrMediaProperty(const std::vector<std::shared_ptr<COLImageProperty>>& properties);
    std::vector<std::shared_ptr<COLImageProperty>> getArrMediaProperty() const;

protected:
    void initNewRecord() override;
    // A collage has no single photo: its thumbnail and the collage picture are what must be
    // on disk. The thumbnail alone (the layout's preview, written when the project starts)
    // would make a row that lists no picture and cannot be saved to the library.
    std::vector<std::string> requiredFilePaths() const override {
        return {thumbImagePath(), projectImagePath()};
    }
};

} // namespace tintora
