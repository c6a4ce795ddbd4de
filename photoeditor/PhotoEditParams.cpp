/*
 * Both methods search linearly and skip null records; the first record of a kind is the one read
 * and written, so a value set here is the value read back.
 */
#include "photoeditor/PhotoEditParams.h"

namespace tintora {

float PhotoEditParams::tuneValue(TuneKind kind) const {
    for (const auto& tune : tunes)
        if (tune && tune->tuneID == kind) return tune->value;
    // Reading an absent kind adds no record.
    return Tune::createDefaultTuneForTuneId(kind)->defaultValue;
}

void PhotoEditParams::setTuneValue(TuneKind kind, float value) {
    for (auto& tune : tunes)
        if (tune && tune->tuneID == kind) {
            tune->value = value;
            return;
        }
    auto tune = Tune::createDefaultTuneForTuneId(kind);
    tune->value = value;
    tunes.push_back(std::move(tune));
}

} // namespace tintora
