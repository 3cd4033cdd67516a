#include "core/scale_catalogue.h"

namespace plektaro {

std::string pictureFileName(std::size_t scale, std::size_t tonic) {
    return std::string(
        detail::catalogue::buildPictureName(Scales.at(scale), Tonics.at(tonic)).view());
}

std::optional<std::string> PictureFileFor(std::string_view scaleText, std::string_view tonicText) {
    const auto scale = scaleIndex(scaleText);
    if (!scale)
        return std::nullopt;
    const auto tonic = tonicIndex(tonicText);
    if (!tonic)
        return std::nullopt;
    return pictureFileName(*scale, *tonic);
}

} // namespace plektaro
