// Draws the program's own pictures: the title, the window icon and the six tuner string strips.
//
//   make_art <folder>
//
// writes <folder>/title.png, <folder>/icon.png and <folder>/strings/string1.bmp .. string6.bmp.
// Everything is computed from fixed numbers and a fixed noise seed, so a second run writes the
// same files again.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace {

// ---------------------------------------------------------------------------------------------
// Small colour and noise helpers.

struct Rgb {
    double r;
    double g;
    double b;
};

constexpr Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb scaled(Rgb c, double k) {
    return {c.r * k, c.g * k, c.b * k};
}

constexpr double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

constexpr double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// A hash of a lattice point, so the noise does not depend on any library's random engine.
double lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed;
    h ^= static_cast<std::uint32_t>(x) * 0x8da6b343u;
    h ^= static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    return static_cast<double>(h) / 4294967296.0;
}

// Smooth value noise in [0, 1).
double valueNoise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = smoothstep(0.0, 1.0, x - fx);
    const double ty = smoothstep(0.0, 1.0, y - fy);
    const double top =
        lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * tx;
    const double bottom = lattice(ix, iy + 1, seed) +
                          (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Four octaves of value noise, in [0, 1).
double fractalNoise(double x, double y, std::uint32_t seed) {
    double sum = 0.0;
    double amplitude = 0.5;
    double norm = 0.0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint32_t>(octave) * 101u);
        norm += amplitude;
        x *= 2.0;
        y *= 2.0;
        amplitude *= 0.5;
    }
    return sum / norm;
}

QRgb toQRgb(Rgb c) {
    const auto channel = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

bool fail(const QString& message) {
    std::fprintf(stderr, "make_art: %s\n", qPrintable(message));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Title: "Plektaro" in bold green on black, strictly two colours.

constexpr int titleWidth = 257;
constexpr int titleHeight = 89;
constexpr QRgb titleInk = 0xFF00FF00;
constexpr QRgb titlePaper = 0xFF000000;

bool writeTitle(const QString& path) {
    QImage image(titleWidth, titleHeight, QImage::Format_RGB32);
    image.fill(titlePaper);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(100);
    font.setStyleStrategy(QFont::NoAntialias);
    const QString family = QFontInfo(font).family();
    if (!family.startsWith(QStringLiteral("Liberation Sans"))) {
        return fail(
            QStringLiteral("the Liberation Sans font is not installed (got %1)").arg(family));
    }

    // The lettering's own outline, not the font's line box, is fitted into the margins; the name
    // and the small fretboard under it are centred together.
    constexpr double margin = 9.0;
    constexpr int fretboardGap = 6;
    constexpr int edge = 2;
    constexpr int gap = 8;
    constexpr int fretboardHeight = fretboardGap + 2 * edge + gap;
    QPainterPath word;
    word.addText(0.0, 0.0, font, QStringLiteral("Plektaro"));
    const QRectF ink = word.boundingRect();
    const double scale = std::min((titleWidth - 2.0 * margin) / ink.width(),
                                  (titleHeight - 2.0 * margin - fretboardHeight) / ink.height());
    const double letterHeight = std::round(ink.height() * scale);
    const double left = (titleWidth - ink.width() * scale) / 2.0;
    const double baseline =
        std::floor((titleHeight - letterHeight - fretboardHeight) / 2.0) + letterHeight;
    QTransform place;
    place.translate(left, baseline);
    place.scale(scale, scale);
    place.translate(-ink.left(), -ink.bottom());
    const QPainterPath fitted = place.map(word);
    const QRectF letters = fitted.boundingRect();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(titleInk));
    painter.drawPath(fitted);

    // Under the name a small fretboard as wide as the lettering: two edges joined by a nut and
    // fret ticks that close up toward the right like real frets, with inlays in the usual spaces.
    const int ruleLeft = static_cast<int>(std::floor(letters.left()));
    const int ruleRight = static_cast<int>(std::ceil(letters.right()));
    const int ruleTop = static_cast<int>(std::ceil(letters.bottom())) + fretboardGap;
    constexpr int nut = 3;
    const int span = ruleRight - ruleLeft;
    painter.drawRect(QRect(ruleLeft, ruleTop, span, edge));
    painter.drawRect(QRect(ruleLeft, ruleTop + edge + gap, span, edge));
    painter.drawRect(QRect(ruleLeft, ruleTop, nut, 2 * edge + gap));
    constexpr int underlineFrets = 12;
    const auto fretAt = [&](int n) {
        const auto fromNut = [](int k) { return 1.0 - std::exp2(-k / 12.0); };
        return ruleLeft + nut - 1 + (span - nut) * fromNut(n) / fromNut(underlineFrets);
    };
    for (int n = 1; n <= underlineFrets; ++n) {
        const int x = static_cast<int>(std::lround(fretAt(n)));
        painter.drawRect(QRect(std::min(x, ruleRight - 1), ruleTop + edge, 1, gap));
    }
    const auto inlay = [&](int space, int dy) {
        const int x = static_cast<int>(std::lround((fretAt(space - 1) + fretAt(space)) / 2.0));
        painter.drawRect(QRect(x - 1, ruleTop + edge + dy, 2, 2));
    };
    for (int space : {3, 5, 7, 9}) {
        inlay(space, (gap - 2) / 2);
    }
    inlay(12, 1);
    inlay(12, gap - 3);
    painter.end();

    // Anything in between the two colours (there should be none) goes to the nearer one.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qGreen(line[x]) >= 128 ? titleInk : titlePaper;
        }
    }
    return image.save(path, "PNG") || fail(QStringLiteral("cannot write %1").arg(path));
}

// ---------------------------------------------------------------------------------------------
// Icon: a yellow acoustic guitar leaning in front of a small dark amplifier, 32 x 32.

constexpr int iconSize = 32;

QPainterPath guitarBody() {
    // Lower bout, waist and upper bout, centred on x = 0 with the bottom edge at y = 0.
    QPainterPath body;
    body.moveTo(0.0, 0.0);
    body.cubicTo(4.9, 0.0, 6.7, -2.3, 6.6, -5.0);
    body.cubicTo(6.5, -7.3, 4.1, -7.8, 4.0, -9.2);
    body.cubicTo(3.9, -10.5, 5.2, -11.0, 5.1, -13.0);
    body.cubicTo(5.0, -15.0, 2.8, -16.0, 0.0, -16.0);
    body.cubicTo(-2.8, -16.0, -5.0, -15.0, -5.1, -13.0);
    body.cubicTo(-5.2, -11.0, -3.9, -10.5, -4.0, -9.2);
    body.cubicTo(-4.1, -7.8, -6.5, -7.3, -6.6, -5.0);
    body.cubicTo(-6.7, -2.3, -4.9, 0.0, 0.0, 0.0);
    body.closeSubpath();
    return body;
}

void drawAmplifier(QPainter& p) {
    const QRectF cabinet(13.5, 8.5, 18.0, 22.5);
    // Light piping round the dark cabinet keeps it visible on a black title bar.
    p.setPen(QPen(QColor(140, 134, 124), 1.0));
    p.setBrush(QColor(44, 42, 40));
    p.drawRoundedRect(cabinet, 1.5, 1.5);

    // Control panel along the top with two knobs and a red pilot light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(92, 88, 82));
    p.drawRect(QRectF(14.5, 9.5, 16.0, 4.0));
    p.setBrush(QColor(225, 225, 225));
    p.drawEllipse(QPointF(24.5, 11.5), 1.25, 1.25);
    p.drawEllipse(QPointF(28.3, 11.5), 1.25, 1.25);
    p.setBrush(QColor(230, 30, 20));
    p.drawEllipse(QPointF(20.8, 11.5), 0.8, 0.8);

    // Grille cloth with a speaker cone showing through.
    const QRectF grille(15.0, 14.5, 15.0, 15.0);
    p.setBrush(QColor(24, 24, 24));
    p.drawRect(grille);
    p.setPen(QPen(QColor(62, 60, 58), 0.6));
    for (double x = grille.left() + 1.5; x < grille.right(); x += 2.0) {
        p.drawLine(QPointF(x, grille.top()), QPointF(x, grille.bottom()));
    }
    for (double y = grille.top() + 1.5; y < grille.bottom(); y += 2.0) {
        p.drawLine(QPointF(grille.left(), y), QPointF(grille.right(), y));
    }
    p.setPen(QPen(QColor(120, 116, 110), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(grille.center(), 5.2, 5.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 92, 88));
    p.drawEllipse(grille.center(), 1.6, 1.6);
}

void drawGuitar(QPainter& p) {
    // The guitar stands on its bottom edge and leans a little to the right, onto the amplifier.
    p.save();
    p.translate(8.5, 31.4);
    p.rotate(8.0);

    const QColor outline(80, 46, 0);
    const QColor neckWood(90, 48, 22);

    // Neck and fretboard, then the headstock with its tuners.
    p.setPen(QPen(outline, 0.8));
    p.setBrush(neckWood);
    p.drawRect(QRectF(-1.2, -26.6, 2.4, 11.6));
    p.setBrush(QColor(255, 205, 30));
    QPainterPath head;
    head.moveTo(-1.3, -26.4);
    head.lineTo(-2.0, -30.6);
    head.lineTo(2.0, -30.6);
    head.lineTo(1.3, -26.4);
    head.closeSubpath();
    p.drawPath(head);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    for (double y : {-29.6, -27.8}) {
        p.drawEllipse(QPointF(-2.5, y), 0.6, 0.6);
        p.drawEllipse(QPointF(2.5, y), 0.6, 0.6);
    }

    // The body: yellow top, shaded toward the edge, with a dark outline.
    QRadialGradient top(QPointF(-1.0, -7.0), 8.5);
    top.setColorAt(0.0, QColor(255, 236, 110));
    top.setColorAt(0.6, QColor(255, 208, 20));
    top.setColorAt(1.0, QColor(222, 150, 0));
    p.setPen(QPen(outline, 0.9));
    p.setBrush(top);
    p.drawPath(guitarBody());

    // Sound hole with a rosette, bridge and strings.
    p.setPen(QPen(QColor(150, 96, 10), 0.7));
    p.setBrush(QColor(20, 12, 6));
    p.drawEllipse(QPointF(0.0, -10.4), 2.1, 2.1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 36, 14));
    p.drawRect(QRectF(-2.5, -4.4, 5.0, 1.3));
    p.setPen(QPen(QColor(230, 230, 230, 170), 0.3));
    for (double x : {-0.55, 0.55}) {
        p.drawLine(QPointF(x, -3.8), QPointF(x, -26.4));
    }
    p.restore();
}

bool writeIcon(const QString& path) {
    QImage image(iconSize, iconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawAmplifier(painter);
    drawGuitar(painter);
    painter.end();
    return image.save(path, "PNG") || fail(QStringLiteral("cannot write %1").arg(path));
}

// ---------------------------------------------------------------------------------------------
// Fretboard: one picture of rosewood, frets, inlays and strings, cut into six strips.

struct StringRow {
    int height;       // strip height in pixels
    double gauge;     // drawn thickness of the string in pixels
    bool wound;       // wound strings get the winding texture
    double windPitch; // distance between windings along the string, in pixels
};

// String 1 (low E) is the top strip.
// clang-format off
inline constexpr std::array<StringRow, 6> stringRows{{
    {25, 6.0, true,  3.4},
    {34, 5.0, true,  3.0},
    {27, 4.0, true,  2.6},
    {30, 2.8, false, 0.0},
    {23, 2.2, false, 0.0},
    {18, 1.7, false, 0.0},
}};
// clang-format on

constexpr int boardWidth = 256;
constexpr int firstStripWidth = 255; // the top strip is one pixel narrower than the rest

constexpr int boardHeight() {
    int sum = 0;
    for (const StringRow& row : stringRows) {
        sum += row.height;
    }
    return sum;
}
static_assert(boardHeight() == 157);

constexpr double stripTop(std::size_t index) {
    double top = 0.0;
    for (std::size_t i = 0; i < index; ++i) {
        top += stringRows[i].height;
    }
    return top;
}

// The stretch of neck shown: fret wires 3 to 6, with the inlays in spaces 3, 5 and 7 like on a
// real guitar. Fret n sits at scale * (1 - 2^(-n/12)) from the nut.
constexpr double scaleLength = 1272.0; // pixels
constexpr int firstFret = 3;
constexpr int fretCount = 4;
constexpr double firstFretX = 46.0;
constexpr std::array<int, 3> inlaySpaces{3, 5, 7}; // space n lies between frets n - 1 and n
constexpr double inlayRadius = 7.5;
constexpr double inlayRowY = stripTop(3); // centred on the border between strips 3 and 4
constexpr double fretHalfWidth = 2.5;

double fretX(int fret) {
    const auto fromNut = [](int n) { return scaleLength * (1.0 - std::exp2(-n / 12.0)); };
    return firstFretX + fromNut(fret) - fromNut(firstFret);
}

constexpr std::uint32_t woodSeed = 0x51e57a11u;

Rgb rosewood(double x, double y) {
    constexpr Rgb dark{34.0, 15.0, 11.0};
    constexpr Rgb light{96.0, 44.0, 28.0};
    // Grain runs along the neck: stretched noise, gently warped so the streaks wander.
    const double warp = 6.0 * (valueNoise(x / 70.0, y / 18.0, woodSeed + 7u) - 0.5);
    const double streak = fractalNoise(x / 55.0, (y + warp) / 2.6, woodSeed);
    const double fine = valueNoise(x / 9.0, (y + warp) / 0.9, woodSeed + 31u);
    double shade = 0.15 + 0.75 * std::pow(streak, 1.4) + 0.18 * (fine - 0.5);
    // Pores: short dark flecks scattered along the grain.
    const double pore = lattice(static_cast<int>(std::floor(x / 5.0)),
                                static_cast<int>(std::floor(y + warp)), woodSeed + 99u);
    if (pore < 0.035) {
        shade *= 0.55;
    }
    return mix(dark, light, clamp01(shade));
}

Rgb pearl(double x, double y, double cx, double cy) {
    const double dx = x - cx;
    const double dy = y - cy;
    const double r = std::sqrt(dx * dx + dy * dy) / inlayRadius;
    // Mother of pearl: near white with a soft pink, green and blue shimmer.
    const double shimmer = valueNoise(dx / 2.5 + cx, dy / 2.5, 0x9ea71u);
    constexpr Rgb pink{250.0, 236.0, 238.0};
    constexpr Rgb mint{232.0, 248.0, 238.0};
    constexpr Rgb blue{230.0, 238.0, 252.0};
    Rgb c = shimmer < 0.5 ? mix(pink, mint, shimmer * 2.0) : mix(mint, blue, shimmer * 2.0 - 1.0);
    c = scaled(c, 1.0 - 0.16 * r * r);
    // A bright sheen toward the upper left.
    const double sheen = std::exp(-((dx + 2.5) * (dx + 2.5) + (dy + 2.5) * (dy + 2.5)) / 6.0);
    c = mix(c, Rgb{255.0, 255.0, 255.0}, 0.6 * sheen);
    // The rim where the inlay meets the wood.
    return mix(c, Rgb{150.0, 132.0, 118.0}, smoothstep(0.84, 1.0, r));
}

Rgb fretWire(double t) {
    // t runs across the crown from -1 (left edge) to 1 (right edge); light comes from the upper
    // left, so the left flank catches a highlight and the right flank falls into shade.
    const double height = std::sqrt(std::max(0.0, 1.0 - t * t));
    const double diffuse = 0.45 + 0.45 * height - 0.25 * t;
    const double highlight = std::exp(-((t + 0.35) * (t + 0.35)) / 0.03);
    const Rgb nickel{196.0, 198.0, 204.0};
    return mix(scaled(nickel, diffuse), Rgb{255.0, 255.0, 255.0}, 0.85 * highlight);
}

Rgb stringColour(const StringRow& row, double x, double t) {
    // t runs across the string from -1 (top edge) to 1 (bottom edge).
    const double height = std::sqrt(std::max(0.0, 1.0 - t * t));
    const double diffuse = 0.35 + 0.65 * height - 0.15 * t;
    const double highlight = std::exp(-((t + 0.4) * (t + 0.4)) / 0.05);
    if (!row.wound) {
        const Rgb steel{205.0, 208.0, 214.0};
        return mix(scaled(steel, diffuse), Rgb{255.0, 255.0, 255.0}, 0.8 * highlight);
    }
    // Windings lie slanted across the core (the visible half of a turn advances about half a
    // pitch); each turn is a small rounded ridge.
    const double slant = 0.3 * row.windPitch * t;
    const double phase = (x - slant) / row.windPitch;
    const double u = phase - std::floor(phase);
    const double ridge = std::sin(std::numbers::pi * u);
    const Rgb bronze{184.0, 150.0, 104.0};
    const Rgb c = scaled(bronze, diffuse * (0.45 + 0.55 * ridge));
    return mix(c, Rgb{255.0, 240.0, 210.0}, 0.55 * highlight * ridge);
}

Rgb boardColour(double x, double y) {
    Rgb c = rosewood(x, y);

    for (int space : inlaySpaces) {
        const double cx = (fretX(space - 1) + fretX(space)) / 2.0;
        const double dx = x - cx;
        const double dy = y - inlayRowY;
        if (dx * dx + dy * dy <= inlayRadius * inlayRadius) {
            c = pearl(x, y, cx, inlayRowY);
        }
    }

    for (int fret = firstFret; fret < firstFret + fretCount; ++fret) {
        const double t = (x - fretX(fret)) / fretHalfWidth;
        if (std::abs(t) <= 1.0) {
            c = fretWire(t);
        } else if (t > 1.0 && t < 2.2) {
            c = scaled(c, 0.55 + 0.45 * (t - 1.0) / 1.2); // shadow to the right of the wire
        }
    }

    for (std::size_t i = 0; i < stringRows.size(); ++i) {
        const StringRow& row = stringRows[i];
        const double centre = stripTop(i) + row.height / 2.0;
        const double half = row.gauge / 2.0;
        const double below = y - (centre + half);
        if (below > 0.0 && below < 3.0) {
            c = scaled(c, 1.0 - 0.45 * (1.0 - below / 3.0)); // the string's shadow on the board
        }
        const double t = (y - centre) / half;
        if (std::abs(t) <= 1.0) {
            c = stringColour(row, x, t);
        }
    }
    return c;
}

QImage drawFretboard() {
    constexpr int samples = 4; // per axis, for smooth edges
    QImage board(boardWidth, boardHeight(), QImage::Format_RGB888);
    for (int py = 0; py < board.height(); ++py) {
        for (int px = 0; px < board.width(); ++px) {
            Rgb sum{0.0, 0.0, 0.0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgb c = boardColour(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            board.setPixel(px, py, toQRgb(scaled(sum, 1.0 / (samples * samples))));
        }
    }
    return board;
}

// Reads back the bits-per-pixel field of a written BMP's header.
int bmpBitDepth(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray header = file.read(30);
    if (header.size() < 30 || !header.startsWith("BM")) {
        return -1;
    }
    return static_cast<unsigned char>(header[28]) | (static_cast<unsigned char>(header[29]) << 8);
}

bool writeStrings(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return fail(QStringLiteral("cannot create %1").arg(folder));
    }
    const QImage board = drawFretboard();
    for (std::size_t i = 0; i < stringRows.size(); ++i) {
        const int width = i == 0 ? firstStripWidth : boardWidth;
        const QImage strip =
            board.copy(0, static_cast<int>(stripTop(i)), width, stringRows[i].height);
        const QString path = QStringLiteral("%1/string%2.bmp").arg(folder).arg(i + 1);
        if (!strip.save(path, "BMP")) {
            return fail(QStringLiteral("cannot write %1").arg(path));
        }
        if (const int depth = bmpBitDepth(path); depth != 24) {
            return fail(
                QStringLiteral("%1 has %2 bits per pixel, expected 24").arg(path).arg(depth));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_art <output folder>\n");
        return 2;
    }
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot create %1").arg(folder));
        return 1;
    }
    const bool ok = writeTitle(folder + QStringLiteral("/title.png")) &&
                    writeIcon(folder + QStringLiteral("/icon.png")) &&
                    writeStrings(folder + QStringLiteral("/strings"));
    return ok ? 0 : 1;
}
