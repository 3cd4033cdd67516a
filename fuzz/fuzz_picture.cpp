// libFuzzer entry for the scale viewer's picture decoding: any bytes at all must end in a
// picture or a reason, never in a crash, a hang or a huge allocation.
#include <plektaro/ui/scale_viewer/picture_loader.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const plektaro::screens::PictureLoad load = plektaro::screens::decodePicture(bytes);
    if (load.ok() == load.picture.isNull())
        __builtin_trap(); // a picture comes without a reason, a reason without a picture
    return 0;
}
