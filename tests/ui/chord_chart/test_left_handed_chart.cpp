// The chord chart facing left: the diagram's mirror image, pixel for pixel where it counts, with
// the tablature, the texts and the strum as they are right-handed.

#include <plektaro/audio/phrase.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/tests/support/recording_phrase_player.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/preferences/preferences.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

static void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.left() << ", " << r.top() << ' ' << r.width() << 'x' << r.height() << ')';
}

namespace plektaro::screens::chord_chart {
namespace {

using namespace toolkit;

struct LeftHandedChart : ::testing::Test {
    test::PhraseLog phrases;
    std::shared_ptr<preferences::Preferences> choices =
        std::make_shared<preferences::Preferences>();
    ChordChart chart{phrases.factory(), choices};

    void SetUp() override {
        chart.loadHandling();
        chart.show();
    }

    Frame& diagram() { return chart.control<Frame>("Frame1"); }
    QImage diagramShot() {
        return diagram().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage tablatureShot() {
        return chart.control<PictureBox>("Picture1")
            .grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    void choose(const ChordEntry& chord) {
        ComboBox& combo = chart.control<ComboBox>(pickerOf(chord.list).control);
        const int index = combo.findText(text::toQString(chord.name));
        ASSERT_GE(index, 0);
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
    void clickDiagram(QPoint at) {
        QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {}, diagram().mapTo(&chart, at));
    }
};

// The smallest rectangle of the pixels in `within` that `is` picks, or an empty one.
QRect boundsOf(const QImage& shot, const QRect& within, const std::function<bool(QRgb)>& is) {
    QRect found;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (shot.valid(x, y) && is(shot.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

bool isMarkerRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool isNotBlack(QRgb c) {
    return qGray(c) > 40;
}

// `r` seen in the mirror of a picture `width` pixels wide; nothing stays nothing.
QRect mirrored(const QRect& r, int width) {
    if (r.isEmpty())
        return {};
    return {width - 1 - r.right(), r.top(), r.width(), r.height()};
}

// The pixels of every marker and tick square stand at the mirror image of their right-handed
// places, the tablature is the same picture, and turning back gives the right-handed diagram
// exactly as it was.
TEST_F(LeftHandedChart, MarkersAndTicksStandAtTheirMirroredPlacesAndTheTablatureStays) {
    // clang-format off
    for (const std::string_view name : {
             "C Major", // a string not played, two open, three fretted
             "F Major", // a barre: all six fretted, two on fret 1
             "D Major", // two strings not played
         }) {
        // clang-format on
        SCOPED_TRACE(name);
        const ChordEntry* chord = findChord(ChordList::CToF, name);
        ASSERT_NE(chord, nullptr);
        choices->setHandedness(Handedness::Right);
        choose(*chord);
        const QImage right = diagramShot();
        const QImage rightTablature = tablatureShot();
        choices->setHandedness(Handedness::Left);
        const QImage left = diagramShot();
        ASSERT_EQ(left.size(), right.size());
        const int width = right.width();
        EXPECT_EQ(width, toPixels(Frame1Width));

        for (StringIndex s = FirstString; s <= LastString; ++s) {
            SCOPED_TRACE(::testing::Message() << "string " << s);
            const std::size_t i = slotOf(s);
            const QRect markerSpot = toPixels(TwipsRect{markerPosition(s, FirstFret).left, 0,
                                                        MarkerSize, toPixels(Frame1Height) * 15});
            const QRect rightMarker = boundsOf(right, markerSpot, isMarkerRed);
            const QRect leftMarker = boundsOf(left, mirrored(markerSpot, width), isMarkerRed);
            EXPECT_EQ(rightMarker.isEmpty(), chord->cell(s).kind != CellKind::Fretted);
            EXPECT_EQ(leftMarker, mirrored(rightMarker, width));

            const CheckBox& box = chart.control<CheckBox>(OpenStringBoxes[i].name);
            EXPECT_EQ(box.isChecked(), chord->cell(s).kind == CellKind::Open);
            const QRect boxSpot =
                toPixels(TwipsRect{OpenStringBoxes[i].left, OpenStringBoxes[i].top,
                                   OpenStringBoxes[i].width, OpenStringBoxes[i].height});
            const QRect rightTick = boundsOf(right, boxSpot, isNotBlack);
            ASSERT_FALSE(rightTick.isEmpty());
            EXPECT_EQ(boundsOf(left, mirrored(boxSpot, width), isNotBlack),
                      mirrored(rightTick, width));
            EXPECT_EQ(box.geometry(), mirrored(boxSpot, width)) << "the box itself is mirrored";
        }
        EXPECT_EQ(tablatureShot(), rightTablature);

        choices->setHandedness(Handedness::Right);
        EXPECT_EQ(diagramShot(), right) << "right-handed again, nothing has moved";
    }
}

// Left-handed the fret numbers stand at the right edge and read as before; the frame's caption
// and the hint stay where they are.
TEST_F(LeftHandedChart, FretNumbersMoveToTheRightEdgeAndTheTextsStay) {
    choices->setHandedness(Handedness::Left);
    for (const FretboardLabel& l : FretNumbers) {
        const Label& number = chart.control<Label>(l.name);
        EXPECT_EQ(number.left(), Frame1Width - l.left - l.width) << l.name;
        EXPECT_EQ(number.caption(), text::toQString(l.caption));
    }
    EXPECT_EQ(chart.control<Label>(HintLabel.name).left(), HintLabel.left);
    EXPECT_EQ(diagram().caption(), QStringLiteral("Chord Chart"));
}

// The strum reads the diagram as it stands, low string first, whichever way it faces; each box
// keeps its string, so unticking string 6's box (now the leftmost) silences the high E.
TEST_F(LeftHandedChart, TheStrumAndTheBoxesKeepTheirStrings) {
    const ChordEntry* cMajor = findChord(ChordList::CToF, "C Major");
    ASSERT_NE(cMajor, nullptr);
    choose(*cMajor);
    const QPoint empty = toPixels(Point{300, 3000});
    clickDiagram(empty);
    choices->setHandedness(Handedness::Left);
    clickDiagram(toPixels(Point{Frame1Width - 300, 3000}));
    ASSERT_EQ(phrases.played.size(), 2u);
    EXPECT_EQ(phrases.played[1], phrases.played[0]);
    EXPECT_EQ(phrases.played[0].notes, (std::vector<MidiNote>{48, 52, 55, 60, 64}));

    CheckBox& highE = chart.control<CheckBox>("Check6");
    EXPECT_LT(highE.geometry().left(), chart.control<CheckBox>("Check1").geometry().left());
    QTest::mouseClick(&highE, Qt::LeftButton, {}, highE.rect().center());
    EXPECT_FALSE(highE.isChecked());
    clickDiagram(empty);
    EXPECT_EQ(phrases.played.back().notes, (std::vector<MidiNote>{48, 52, 55, 60}));
}

} // namespace
} // namespace plektaro::screens::chord_chart
