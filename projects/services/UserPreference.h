#pragma once
// The one record of the user's preferences on the device: the recolour palette (the
// default palette with the user's recent picks in front) and the lists of downloaded
// fonts, filter groups and collage layout packs. Its key, a UUID kept in the user
// defaults under "kDefaultPreferenceKey", is the record's guid.
//
// Updates change the record only; `save` (or any save of the shared store) makes them
// durable. Main thread only; `defaultPreference` may be called from any thread.

#include "projects/model/ColorCoder.h"
#include "projects/model/UserPreferenceDTO.h"
#include "vrnkit/VRObject.h"

#include "platform/graphics/Color.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tintora {

class UserPreference : public vrnkit::VRObject {
public:
    static constexpr const char* kDefaultPreferenceKey = "kDefaultPreferenceKey";
    // How many picked colours the palette keeps beyond the default palette.
    static constexpr int kExtraColors = 5;

    std::shared_ptr<UserPreferenceDTO> dto;
    std::int64_t totalDefaultColors = 0;

    std::string className() const override { return "UserPreference"; }

    // The shared record, made on first use (and again after the sandbox root changed).
    static std::shared_ptr<UserPreference> defaultPreference();
    static std::shared_ptr<UserPreference> findPreferenceByKey(const std::string& key);
    static std::shared_ptr<platform::store::ManagedObjectContext> getContext();
    // Forgets the shared record (a new sandbox in tests).
    static void resetDefaultPreference();

    bool save();

    std::vector<platform::graphics::Color> preferredColors();
    void setPreferredColors(const std::vector<platform::graphics::Color>& colors);
    void updatePreferredColors(const std::vector<platform::graphics::Color>& colors);
    void updatePreferredColor(const platform::graphics::Color& color);
    std::vector<platform::graphics::Color> loadDefaultColors();
    void loadDefaultColorCount();
    static std::string defaultColorsPath();

    platform::foundation::Array downloadedFonts() const;
    platform::foundation::Array downloadedFilterGroups() const;
    platform::foundation::Array downloadedLayouts() const;
    // Appends the packs not listed yet (same name), numbering them on from the count.
    void updateDownloadedFontsWith(const platform::foundation::Array& packs);
    void updateFilterGroupsWith(const platform::foundation::Array& packs);
    void updateDownloadedLayoutsWith(const platform::foundation::Array& packs);

private:
    std::vector<std::shared_ptr<ColorCoder>> storedColorCoders() const;
    static std::vector<platform::graphics::Color> defaultPalette();
    template <class Coder> platform::foundation::Array readList(const char* attribute, bool dropNulls) const;
    template <class Coder>
    void updateList(const char* attribute, const char* nameKey, const platform::foundation::Array& packs,
                    const char* secondKey = nullptr);

    // Each list as last decoded, with the stored bytes it came from: a list is decoded again
    // only when its bytes changed (a recorded layout pack's archive is large).
    struct DecodedList {
        platform::foundation::Data bytes;
        platform::foundation::Array list;
    };
    mutable std::mutex m_decodedMutex;
    mutable std::map<std::string, DecodedList> m_decoded;
};

} // namespace tintora
