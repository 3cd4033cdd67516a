// screen_grab WINDOW OUTFILE: writes what the X display shows of a window (WINDOW as xdotool
// prints it, in decimal) into OUTFILE, as PNG or as PPM after its suffix. The test of the
// installed program reads the pixels of its screens; scripts/screenshots.sh keeps them for the
// README.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = argc == 3 ? QString::fromLocal8Bit(argv[1]).toULongLong(&ok) : 0;
    if (!ok) {
        std::fprintf(stderr, "usage: screen_grab WINDOW OUTFILE.png|OUTFILE.ppm\n");
        return 2;
    }
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
            QImage::Format_RGB888);
    if (image.isNull()) {
        std::fprintf(stderr, "screen_grab: cannot read window %s\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "screen_grab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
