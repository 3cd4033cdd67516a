/*
 * Fills an output folder with one picture per scale and tonic, for each hand, and one sound per
 * row of the string table. writeContent makes the folders first, since the other two functions
 * expect theirs to exist, and shares one painter between both picture passes. A failure leaves by
 * exception, so files written before it stay on disk.
 */
#include <plektaro/tools/content/content_writer.h>

#include <plektaro/audio/plucked_string.h>
#include <plektaro/core/formats/wav_file.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tools/content/scale_model.h>
#include <plektaro/tools/content/scale_picture.h>

#include <QImage>
#include <QString>

#include <stdexcept>
#include <system_error>

namespace plektaro::content {
namespace {

// Each sound's pluck has its own noise, fixed so that every run writes the same files.
constexpr std::uint32_t FirstSoundSeed = 0x5EED0001u;

} // namespace

std::size_t writeScalePictures(const std::filesystem::path& folder, ScalePicturePainter& painter,
                               Handedness hand) {
    std::size_t written = 0;
    for (std::size_t scale = 0; scale < ScaleCount; ++scale) {
        for (std::size_t tonic = 0; tonic < TonicCount; ++tonic) {
            // The name does not depend on `hand`, so both hands in one folder would overwrite each
            // other.
            const std::filesystem::path path = folder / pictureFileName(scale, tonic);
            const QImage picture = painter.paint(diagramFor(scale, tonic, painter.signs()), hand);
            // QImage::save reports failure only through its result.
            if (!picture.save(QString::fromStdString(path.string()), "BMP"))
                throw std::runtime_error("cannot write " + path.string());
            ++written;
        }
    }
    return written;
}

std::size_t writeStringSounds(const std::filesystem::path& folder) {
    std::size_t written = 0;
    for (const StringSoundRow& row : StringSounds) {
        // Seeded from the sound, not the loop position: index 2 gives 0x5EED0003.
        const auto seed = FirstSoundSeed + static_cast<std::uint32_t>(indexOf(row.sound));
        writeWavFile(folder / row.file, audio::pluckedString(frequencyOf(row.sound), seed),
                     audio::ToneSampleRate);
        ++written;
    }
    return written;
}

ContentCount writeContent(const std::filesystem::path& folder) {
    const std::filesystem::path leftHanded = folder / LeftHandedPictureFolder;
    std::error_code error;
    // Creates missing parents too, so `folder` needs no call of its own; folders that already
    // exist are no error.
    std::filesystem::create_directories(leftHanded, error);
    if (error)
        throw std::runtime_error("cannot create the folder " + leftHanded.string() + ": " +
                                 error.message());
    ScalePicturePainter painter;
    ContentCount count;
    count.pictures = writeScalePictures(folder, painter);
    count.leftHandedPictures = writeScalePictures(leftHanded, painter, Handedness::Left);
    count.sounds = writeStringSounds(folder);
    return count;
}

} // namespace plektaro::content
