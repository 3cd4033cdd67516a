// plektaro-content OUTDIR: writes the scale pictures (right-handed, and left-handed in their own
// folder) and the string sounds that Plektaro reads from its working directory.

#include <plektaro/tools/content/content_writer.h>

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    // Drawing needs no display; text needs a QGuiApplication, which needs some platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // takes Qt's own options out of argv
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: plektaro-content OUTDIR\n"
                             "Writes the scale pictures (*.bmp, and the left-handed ones in "
                             "left-handed/) and the string sounds (*.wav) "
                             "into OUTDIR, creating it if needed.\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        const plektaro::content::ContentCount count = plektaro::content::writeContent(folder);
        std::printf("plektaro-content: wrote %zu scale pictures, %zu left-handed ones and %zu "
                    "string sounds to %s\n",
                    count.pictures, count.leftHandedPictures, count.sounds,
                    folder.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plektaro-content: %s\n", e.what());
        return 1;
    }
    return 0;
}
