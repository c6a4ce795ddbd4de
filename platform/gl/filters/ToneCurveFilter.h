#pragma once
// Tone curves: a composite curve over all three channels and one curve each for red, green
// and blue (see ToneCurve; the channel's curve applies first). Straight curves change
// nothing. The table lookup is in resources/shaders/filters/toneCurve.fsh.

#include "platform/gl/filters/ShaderFilter.h"
#include "platform/gl/filters/ToneCurve.h"

#include <mutex>

namespace platform::gl {

class ToneCurveFilter : public ShaderFilter {
public:
    ToneCurveFilter();
    ~ToneCurveFilter() override;

    // Each returns false and keeps the previous curve when the points are refused.
    bool setCompositeControlPoints(const std::vector<ToneCurve::Point>& points);
    bool setRedControlPoints(const std::vector<ToneCurve::Point>& points);
    bool setGreenControlPoints(const std::vector<ToneCurve::Point>& points);
    bool setBlueControlPoints(const std::vector<ToneCurve::Point>& points);

    ToneCurve compositeCurve() const;
    ToneCurve redCurve() const;
    ToneCurve greenCurve() const;
    ToneCurve blueCurve() const;
    ToneCurve::ChannelTables tables() const;

protected:
    bool isPerPixel() const override { return true; }
    bool passesThrough(const FilterFrame& input) const override;
    void addStageSamplers(FilterStage& stage) override;

private:
    bool setCurve(ToneCurve& slot, const std::vector<ToneCurve::Point>& points);
    mutable std::mutex m_mutex;
    ToneCurve m_composite, m_red, m_green, m_blue;
    ToneCurve::ChannelTables m_tables{};
    bool m_identity = true;
    bool m_tableDirty = true;
    std::shared_ptr<GLTexture> m_tableTexture; // kept alive by the stages that read it
};

} // namespace platform::gl
