// What a press of the scale viewer's button costs, from the click to the picture painted in
// its box, with a picture the size of the box (473 x 169 pixels, 24 bits per pixel), and the
// parts of it: reading and checking the file, and decoding bytes already in memory.

#include <plektaro/bench/support/widget_bench.h>
#include <plektaro/ui/scale_viewer/picture_loader.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/appearance.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace plektaro::screens {

using namespace toolkit;
using namespace sponsor;
namespace {

constexpr QSize PictureSize{473, 169};
const QString PictureFile = QStringLiteral("DorianE.bmp");

// Six strings and a few markers: a picture with the detail of a real one.
QByteArray pictureBytes() {
    QImage image(PictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int string = 0; string < 6; ++string)
        painter.drawLine(10, 20 + string * 25, 463, 20 + string * 25);
    painter.setBrush(Qt::red);
    for (int fret = 0; fret < 12; ++fret)
        painter.drawEllipse(QPoint(30 + fret * 36, 20 + (fret % 6) * 25), 8, 8);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void BM_ClickToPaintedPicture(benchmark::State& state) {
    ScaleViewer viewer{sound::synthPhrasePlayers(std::make_shared<audio::SoundOutput>()),
                       std::make_shared<preferences::Preferences>()};
    createSponsorPanels(viewer, ScreenId::ScaleViewer); // as the shell makes it
    viewer.control<ComboBox>("Combo1").setText(QStringLiteral("Dorian"));
    viewer.control<ComboBox>("Combo2").setText(QStringLiteral("E"));
    viewer.show();
    auto& button = viewer.control<CommandButton>("Command1");
    auto& box = viewer.control<PictureBox>("Minorx");
    for (auto _ : state) {
        button.click();
        box.repaint();
    }
    if (box.picture().size() != PictureSize)
        state.SkipWithError("no picture shown");
}
BENCHMARK(BM_ClickToPaintedPicture)->Unit(benchmark::kMillisecond);

void BM_LoadPicture(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPicture(PictureFile));
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond);

void BM_DecodePicture(benchmark::State& state) {
    const QByteArray bytes = pictureBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePicture(bytes));
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace plektaro::screens

int main(int argc, char** argv) {
    plektaro::bench::useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    plektaro::toolkit::applyToolkitDefaults(app);

    // The picture is read by bare name from the working directory, as the program does.
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        return 1;
    QFile file(plektaro::screens::PictureFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(plektaro::screens::pictureBytes()) < 0)
        return 1;
    file.close();

    const int status = plektaro::bench::runBenchmarks(argc, argv);
    QDir::setCurrent(previous);
    return status;
}
