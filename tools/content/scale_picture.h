#pragma once

// Drawing of the scale pictures: a fretboard in standard tuning, high E string on top as in
// tablature, with every note of the scale marked and named. Right-handed the nut lies at the
// left; left-handed the fretboard is the mirror image, nut at the right, while every text
// (title, key, names, numbers, footer) reads as before.

#include <plektaro/core/handedness.h>
#include <plektaro/tools/content/scale_model.h>

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>

class QPainter;
class QPointF;

namespace plektaro::content {

// A picture fills the scale viewer's picture box (7095 x 2535 twips) exactly.
inline constexpr int PictureWidth = 473;
inline constexpr int PictureHeight = 169;

// Where things lie, in pixels from the picture's top left corner.
namespace layout {
inline constexpr int Margin = 8; // left and right of the texts
inline constexpr int TitleBaseline = 17;
inline constexpr int TopStringY = 36; // the high E string
inline constexpr int StringSpacing = 19;
inline constexpr int StringNameX = 9;  // centre of the string names
inline constexpr int OpenMarkerX = 26; // centre of the markers of open strings
inline constexpr int NutLeft = 37;
inline constexpr int NutWidth = 4;
inline constexpr int FretSpacing = 28; // from one fret wire to the next
inline constexpr int MarkerRadius = 9;
inline constexpr int FretNumberBaseline = 152;
inline constexpr int FooterBaseline = 166;
} // namespace layout

static_assert(layout::NutLeft + layout::NutWidth + LastFretShown * layout::FretSpacing <
                  PictureWidth - layout::Margin,
              "the last fret must lie inside the picture");
static_assert(2 * layout::MarkerRadius < layout::StringSpacing &&
                  2 * layout::MarkerRadius < layout::FretSpacing,
              "markers must not touch");
static_assert(layout::TopStringY + (StringCount - 1) * layout::StringSpacing +
                      layout::MarkerRadius <
                  layout::FretNumberBaseline - 10,
              "the fret numbers must lie below the lowest marker");

// Fill colours of the markers; every pixel well inside a marker has exactly this colour.
inline constexpr QRgb RootColour = qRgb(0xD0, 0x2B, 0x3A);
inline constexpr QRgb NoteColour = qRgb(0x1F, 0x5F, 0xA8);

// Draws scale pictures. Needs a QGuiApplication for its fonts. The fretboard is drawn once
// and each marker once per name and kind, so a picture costs little more than a copy.
class ScalePicturePainter {
public:
    ScalePicturePainter();

    // The signs to spell the diagrams with: the music flat and sharp when the font has
    // glyphs for them, otherwise "b" and "#".
    AccidentalSigns signs() const { return signs_; }

    // The picture of `diagram` facing `hand`: PictureWidth x PictureHeight, 24 bits per pixel.
    QImage paint(const ScaleDiagram& diagram, Handedness hand = Handedness::Right);

    // Centre of the marker of `fret` (0 = open) on `string` (1 = low E .. 6 = high E) in the
    // picture facing `hand`: a corner between pixels, so that the left-handed centre is the
    // right-handed one mirrored about the picture's middle, x to PictureWidth - x.
    static QPoint markerCentre(StringIndex string, int fret, Handedness hand = Handedness::Right);

private:
    // A font for text and a larger one for the flats and sharps in it, which the font draws
    // so small that they would be lost beside the letters.
    struct Lettering {
        QFont text;
        QFont sign;
    };
    Lettering lettering(int pixels, bool bold) const;
    double widthOf(const Lettering& style, const QString& text) const;
    // Draws `text` from `baseline`; returns where the text ends.
    double draw(QPainter& p, const QPointF& baseline, const Lettering& style,
                const QString& text) const;

    // The part of every picture that faces `hand`: the fretboard with its string names and
    // fret numbers, the colour key and the footer's label.
    QImage paintBoard(Handedness hand) const;
    const QImage& marker(const Mark& mark);

    AccidentalSigns signs_ = AsciiSigns;
    Lettering title_;
    Lettering text_;
    Lettering markerText_;
    QFont numbers_;
    QImage board_;
    QImage leftHandedBoard_;
    QHash<QString, QImage> markers_;
};

} // namespace plektaro::content
