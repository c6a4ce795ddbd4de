#pragma once
// The text-to-image screen, told when the settings' lists changed.

namespace tintora {

class DataDownloader;

class UpdateDataProtocol {
public:
    virtual ~UpdateDataProtocol() = default;
    virtual void updateData(DataDownloader& downloader) = 0;
};

} // namespace tintora
