#pragma once
// The fonts of downloaded font packs (Documents/Fonts/<pack>/), registered for drawing so
// that text can use them: those already on disk when `install` runs, and each pack as its
// download is unpacked. `fontEntries` lists them in the font list's entry form
// ({"fontName": file name, "fontShowName": name without extension}) for the text tool.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace tintora {

class DownloadedFonts {
public:
    static DownloadedFonts& shared();
    // Registers the packs on disk and starts following downloads (once per launch).
    void install();
    // Registers every font file of one pack folder; the file names registered.
    std::vector<std::string> registerPack(const std::filesystem::path& folder);
    platform::foundation::Array fontEntries() const;
    void resetForTesting();

private:
    mutable std::mutex m_mutex;
    platform::foundation::Array m_entries;
    platform::foundation::ObserverToken m_token;
};

} // namespace tintora
