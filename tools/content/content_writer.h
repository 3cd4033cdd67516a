#pragma once

// Writes the files the program reads by bare name from its working directory: the scale
// pictures, named by the scale catalogue, and the string sounds, named by the tunings.

#include <plektaro/core/handedness.h>

#include <cstddef>
#include <filesystem>

namespace plektaro::content {

class ScalePicturePainter;

// Writes every scale picture (one BMP per catalogue scale and tonic) facing `hand` into
// `folder`, which must exist. Needs a QGuiApplication. Returns the number written; throws
// std::runtime_error naming the first file that could not be written.
std::size_t writeScalePictures(const std::filesystem::path& folder, ScalePicturePainter& painter,
                               Handedness hand = Handedness::Right);

// Writes the nine string sounds (WAV) into `folder`, which must exist. Returns the number
// written; throws std::runtime_error naming the first file that could not be written.
std::size_t writeStringSounds(const std::filesystem::path& folder);

struct ContentCount {
    std::size_t pictures = 0;           // right-handed, in the folder
    std::size_t leftHandedPictures = 0; // in its left-handed folder
    std::size_t sounds = 0;
};

// Creates `folder` and its left-handed folder (LeftHandedPictureFolder) if needed, then writes
// all pictures and sounds into it, the left-handed pictures into that folder under the same
// names, replacing files of the same names. Needs a QGuiApplication. Throws std::runtime_error
// naming the folder or the first file that could not be written.
ContentCount writeContent(const std::filesystem::path& folder);

} // namespace plektaro::content
