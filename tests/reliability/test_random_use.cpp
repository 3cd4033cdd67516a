// Random use of the whole program: a seeded stream of user actions across the four screens,
// through the real shell and the real screens, with recording sound players in the tuner and a
// stand-in page engine in the sponsor panels. After every action exactly one screen is on view
// (until an End finishes the run; a new run then starts) and every loaded screen shows what the
// last action that reached it asks for.
//
//   PLEKTARO_SEED=<n>      run that seed alone (default: a fixed list of seeds)
//   PLEKTARO_ACTIONS=<n>   actions per seed (default 2500)
//
// A failure names its seed and step and prints the last actions; running with that seed and at
// least that many actions replays it exactly.
#include <plektaro/app/shell.h>
#include <plektaro/core/chord_library.h>
#include <plektaro/core/formats/little_endian.h>
#include <plektaro/core/fretboard.h>
#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/screens.h>
#include <plektaro/core/tunings.h>
#include <plektaro/tests/support/byte_view.h>
#include <plektaro/tests/support/recording_phrase_player.h>
#include <plektaro/tests/ui/sponsor/fake_engine.h>
#include <plektaro/tests/ui/tuner/recording_player.h>
#include <plektaro/ui/chord_chart/chord_chart.h>
#include <plektaro/ui/chord_chart/chord_chart_layout.h>
#include <plektaro/ui/scale_viewer/scale_viewer.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>
#include <plektaro/ui/tuner/tuner.h>
#include <plektaro/ui/tuner/tuner_layout.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace plektaro::screens {

using namespace toolkit;
using namespace sponsor;
using tuner::StringPicture;
using tuner::StringPictures;
using tuner::TuningPanel;
using tuner::TuningPanels;
namespace {

using Rng = std::mt19937;

// Each seed becomes a test of its own, named after its number at the end of the program, so two
// equal entries would clash as duplicate test names.
constexpr std::array<unsigned, 4> DefaultSeeds{20240601u, 7u, 31337u, 4242u};
constexpr int DefaultActionsPerSeed = 2500;
// Counted in UTF-16 units, as QString counts; randomText() cuts its longest texts to exactly this
// size.
constexpr int LongTextLength = 10'000;
constexpr std::size_t RememberedActions = 12;

// The list is read while GoogleTest builds its parameterised tests, so PLEKTARO_SEED has to be set
// before the program starts. strtoul() turns text that is no number into 0, so such a value runs
// seed 0 instead of falling back to the list.
std::vector<unsigned> seeds() {
    if (const char* seed = std::getenv("PLEKTARO_SEED"); seed && *seed)
        return {static_cast<unsigned>(std::strtoul(seed, nullptr, 10))};
    return {DefaultSeeds.begin(), DefaultSeeds.end()};
}

// atoi() gives 0 for text that is no number, so "abc", "0" and "-5" all end up at the default of
// 2500 and a run has at least one action.
int actionsPerSeed() {
    const char* actions = std::getenv("PLEKTARO_ACTIONS");
    const int n = actions && *actions ? std::atoi(actions) : DefaultActionsPerSeed;
    return n > 0 ? n : DefaultActionsPerSeed;
}

// Draws from 0 to n - 1 inclusive, so n must be at least 1: below(rng, 4) gives 0, 1, 2 or 3. Each
// call advances the shared generator, so adding, dropping or reordering a draw anywhere changes
// what a seed replays from that point on. The standard leaves the distribution's algorithm to the
// library, so a seed is tied to the standard library it ran with.
int below(Rng& rng, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}
bool oneIn(Rng& rng, int n) {
    return below(rng, n) == 0;
}

// ---- Texts a user may type or paste, and a page may send ----------------------------------

// clang-format off
constexpr std::array<std::string_view, 34> Snippets{
    "é", "Ä", "ß", "ñ", "ø", "Ω≈ç√∫", "中文", "日本語のテキスト", "한국어",
    "😀", "🎸", "👩‍👩‍👧‍👦", "🏳️‍🌈", "שלום", "مرحبا بالعالم", "\u202Eevil", "\u200F", "\u200E",
    "a\u0301", "\u0337\u0338", "\uFEFF", "\u200B", "#", "&", "&&", "%s%n%x", "'\"<>",
    "\\", "../../", R"(C:\Program Files\)", "Major", "Minor", " ", "7",
};
// clang-format on

QString controlCharacter(Rng& rng) {
    // Besides the ASCII controls this holds NUL, the line separator U+2028 and two lone
    // surrogates, 0xD800 and 0xDFFF, which are not valid UTF-16 on their own. They reach the
    // fields and panels as single QChars.
    constexpr std::array<char16_t, 10> special{0x0000, 0x0009, 0x000A, 0x000D, 0x001B,
                                               0x007F, 0x0085, 0x2028, 0xD800, 0xDFFF};
    // Half of the draws come from the list above; the other half are spread evenly over 0x00 to
    // 0x1F, so NUL, tab and the line ends can come from either.
    if (oneIn(rng, 2))
        return QString(QChar(special[std::size_t(below(rng, int(special.size())))]));
    return QString(QChar(char16_t(below(rng, 0x20))));
}

// One time in four a snippet, one in four a control character, otherwise printable ASCII: 0x20 +
// (0 to 94) ends at 0x7E. A snippet may be several UTF-16 units long, so callers can't take a
// piece for one character.
QString piece(Rng& rng) {
    switch (below(rng, 4)) {
    case 0:
        return text::toQString(Snippets[std::size_t(below(rng, int(Snippets.size())))]);
    case 1:
        return controlCharacter(rng);
    default:
        return QString(QChar(char16_t(0x20 + below(rng, 0x5F))));
    }
}

// The names the program knows, so that exact and nearly exact texts come up often.
QString knownName(Rng& rng) {
    switch (below(rng, 5)) {
    case 0:
        return text::toQString(
            ChordLibrary[std::size_t(below(rng, int(ChordLibrary.size())))].name);
    case 1:
        return text::toQString(Scales[std::size_t(below(rng, int(Scales.size())))].name);
    case 2:
        return text::toQString(Tonics[std::size_t(below(rng, int(Tonics.size())))]);
    case 3:
        // The pickers' prompts count as known names too. They are the texts the fields start with,
        // yet they stand for no chord, scale or tonic, so typing one puts a field back to its
        // unchosen look.
        return text::toQString(
            chord_chart::pickerOf(oneIn(rng, 2) ? ChordList::CToF : ChordList::GToPower).prompt);
    default:
        return text::toQString(oneIn(rng, 2) ? ScalePrompt : TonicPrompt);
    }
}

// Out of nine equal draws, one gives an empty text, two an exact name, one a near miss, one 1 to
// 12 pieces, one 1 to 6 control characters, one a text of LongTextLength, and the remaining two 1
// to 200 pieces. The loops count down to and including 0, which is why below(rng, 12) makes up to
// 12 pieces and at least one.
QString randomText(Rng& rng) {
    switch (below(rng, 9)) {
    case 0:
        return {};
    case 1:
    case 2:
        return knownName(rng);
    case 3: { // nearly a name
        QString name = knownName(rng);
        switch (below(rng, 4)) {
        case 0:
            return name.toLower();
        case 1:
            return name + QLatin1Char(' ');
        case 2:
            return QLatin1Char(' ') + name;
        default:
            // A QString carries the NUL as an ordinary character, so this text differs from the
            // name. Code that stopped at the NUL on the way to a C string would take it for the
            // exact name.
            return name + QChar(u'\0') + piece(rng);
        }
    }
    case 4: {
        QString text;
        for (int i = below(rng, 12); i >= 0; --i)
            text += piece(rng);
        return text;
    }
    case 5: {
        QString text;
        for (int i = below(rng, 6); i >= 0; --i)
            text += controlCharacter(rng);
        return text;
    }
    case 6: {
        QString text;
        while (text.size() < LongTextLength)
            text += piece(rng);
        // The last piece may overshoot the length, so the text is cut back. The cut can fall
        // inside a surrogate pair and leave half a character at the end.
        return text.left(LongTextLength);
    }
    default: {
        QString text;
        for (int i = below(rng, 200); i >= 0; --i)
            text += piece(rng);
        return text;
    }
    }
}

QString describe(const QString& text) {
    std::ostringstream out;
    out << text.size() << " chars";
    if (text.size() <= 24) {
        out << " \"";
        for (QChar c : text) {
            // The stream keeps std::hex until told otherwise, hence the std::dec after each
            // escape.
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                out << char(c.unicode());
            else
                out << "\\u" << std::hex << unsigned(c.unicode()) << std::dec;
        }
        out << '"';
    }
    return QString::fromStdString(out.str());
}

// ---- The scale pictures in the working directory: some good, some bad, some missing -------

enum class FileKind { Good, Bad, Missing };

// Decides from the two indexes alone, so that writeScalePictures() and pressViewButton() agree
// without sharing a table. Counting through the pairs, 0 is good, 1 bad, 2 missing and 3 good,
// then the pattern repeats: half good, a quarter bad, a quarter missing. Changing the rule changes
// both the files and the expectations together.
FileKind kindOf(std::size_t scale, std::size_t tonic) {
    switch ((scale * TonicCount + tonic) % 4) {
    case 0:
    case 3:
        return FileKind::Good;
    case 1:
        return FileKind::Bad;
    default:
        return FileKind::Missing;
    }
}

// Makes the same picture for the same pair whenever it is called: once for the file, later again
// for the comparison. The width follows the tonic and the height the scale, so no two pairs share
// a size; scale 1 with tonic 1 gives 11 by 8 pixels. QColor takes components up to 255, so the
// factor of 20 allows indexes up to 12.
QImage goodPicture(std::size_t scale, std::size_t tonic) {
    QImage image(QSize(8 + int(tonic) * 3, 6 + int(scale) * 2), QImage::Format_RGB32);
    image.fill(QColor(int(scale) * 20, int(tonic) * 20, 200));
    // One white and one black pixel in opposite corners make a flipped or turned picture differ
    // from the right one, which a plain fill would hide.
    image.setPixelColor(0, 0, Qt::white);
    image.setPixelColor(image.width() - 1, image.height() - 1, Qt::black);
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A failed open or a short write ends the whole process through qFatal(), because the expectations
// for the scale viewer rest on these files being there.
void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// A file that must not come out as a picture; `variant` picks the kind of fault.
void writeBadFile(const QString& name, std::size_t variant) {
    const QByteArray good = encoded(goodPicture(1, 1), "BMP");
    const QByteArray path = QFile::encodeName(name);
    switch (variant % 9) {
    case 0:
        writeFile(name, {});
        break;
    case 1:
        writeFile(name, "not a picture at all\n");
        break;
    case 2:
        // A BMP starts with a 14-byte file header and then the picture header, 40 bytes long in
        // the usual form, so 30 bytes break off in the middle of the latter.
        writeFile(name, good.left(30));
        break;
    case 3: { // claims an enormous picture
        // The width follows the 14-byte file header and the 4-byte header size, hence offset 18,
        // and the height comes 4 bytes later. The claim is 100,000 by 100,000, ten thousand
        // million pixels, while the data behind it is still that of an 11 by 8 picture, so a
        // loader that allocates on the header's word is found out.
        QByteArray huge = good;
        storeU32(test::bytesOf(huge), 18, 100'000); // width
        storeU32(test::bytesOf(huge), 22, 100'000); // height
        writeFile(name, huge);
        break;
    }
    case 4:
        // A directory with the picture's name: it exists, but it can't be read as a file.
        QDir().mkdir(name);
        break;
    case 5:
        // A pipe that nobody writes to. A plain blocking open for reading waits for a writer, so a
        // loader that opened it without looking would hang the run here.
        if (::mkfifo(path.constData(), 0600) != 0)
            qFatal("cannot make fifo %s", path.constData());
        break;
    case 6:
        // The link leads to an endless stream of zero bytes with no end of file, so reading it
        // whole would not finish.
        if (::symlink("/dev/zero", path.constData()) != 0)
            qFatal("cannot link %s", path.constData());
        break;
    case 7:
        // A link to a name that does not exist: the entry is in the folder, but opening it fails.
        if (::symlink("no-such-file.bmp", path.constData()) != 0)
            qFatal("cannot link %s", path.constData());
        break;
    default: // a picture, but not a BMP
        writeFile(name, encoded(goodPicture(2, 2), "PNG"));
        break;
    }
}

// Writes relative names, so the working directory must already be the run's own folder. The
// counter goes up with each bad file rather than with the pair, so successive bad files take the
// nine faults in turn and start again after the ninth.
void writeScalePictures() {
    std::size_t bad = 0;
    for (std::size_t s = 0; s < ScaleCount; ++s)
        for (std::size_t t = 0; t < TonicCount; ++t) {
            const QString name = QString::fromStdString(pictureFileName(s, t));
            switch (kindOf(s, t)) {
            case FileKind::Good:
                writeFile(name, encoded(goodPicture(s, t), "BMP"));
                break;
            case FileKind::Bad:
                writeBadFile(name, bad++);
                break;
            case FileKind::Missing:
                break;
            }
        }
}

// ---- What each screen should show ----------------------------------------------------------

struct ChordChartModel {
    // The text of the first picker, which pickerOnView(0) finds on the chart; `c` below belongs to
    // the second. Choosing a chord changes the text of its own picker and leaves the other as it
    // was.
    QString g = text::toQString(chord_chart::pickerOf(ChordList::GToPower).prompt);
    QString c = text::toQString(chord_chart::pickerOf(ChordList::CToF).prompt);
    QString name = QStringLiteral("(None)");
    std::array<bool, StringCount> ticks{};
    // Places as in the right-handed diagram, whatever way the screen faces; checkChordChart()
    // turns them when it compares. They start at the hidden column, each at the top its control is
    // declared with.
    std::array<Point, StringCount> markers = [] {
        std::array<Point, StringCount> start{};
        for (std::size_t i = 0; i < StringCount; ++i)
            start[i] = {HiddenMarkerLeft, chord_chart::FingerMarkers[i].declaredTop};
        return start;
    }();
    std::array<QString, StringCount> captions{};
};

struct TunerModel {
    std::optional<TuningId> chosen; // none: all three panels shown, Standard in front
    // The panel a click reaches. Before a choice the three panels lie over one another, and
    // Standard is the one in front.
    TuningId front() const { return chosen.value_or(TuningId::Standard); }
};

// The two fields and the picture change apart: picking or typing alters a field alone, and `shows`
// and `picture` stay as the last effective press of the view button left them. So the fields may
// name one scale while the picture is still of another.
struct ScalesModel {
    QString scale = text::toQString(ScalePrompt);
    QString tonic = text::toQString(TonicPrompt);
    enum class Shows { Nothing, Picture, Notice } shows = Shows::Nothing;
    QImage picture;
};

// What the two sponsor panels of one screen should point at. Notices change this for the chord
// chart's right panel alone; closing the screen puts it back to these starting values.
struct PanelsModel {
    QString leftPage = text::toQString(LeftPanelPage);
    QString rightPage = text::toQString(RightPanelPage);
    QString rightKeptAddress;
};

// The expected state of the whole program. An action carries out its step on the shell and makes
// the matching change here, then check() compares the two. An action that changed one side without
// the other would fail at its own step or at a later one.
struct Model {
    ScreenId visible = ScreenId::MainMenu;
    std::array<bool, ScreenCount> loaded{true, false, false, false};
    // Stays set after the pointer has moved off a label to empty ground; another label coming
    // under the pointer is what replaces it. Empty means that no label has been lit in this run.
    std::string_view lit; // the main screen's last menu label under the pointer
    ChordChartModel chart;
    TunerModel tuner;
    ScalesModel scales;
    std::array<PanelsModel, ScreenCount> panels;
    bool ended = false;

    bool isLoaded(ScreenId id) const { return loaded[indexOf(id)]; }
};

constexpr std::array<std::string_view, 4> MenuLabels{"Label2", "Label3", "Label4", "Label6"};

// The main screen's slide-in: where the title picture and the version line start, how far a
// tick moves each, and on how many ticks each moves.
constexpr Twips TitleStartLeft = -3360;
constexpr Twips VersionStartLeft = 9240;
constexpr Twips SlidePerTick = 250;
// The title stops at -3360 + 28 * 250 = 3640 and the version line at 9240 - 18 * 250 = 4740, so
// the version line has stood still for ten ticks when the title arrives.
constexpr Twips TitleMoves = 28;
constexpr Twips VersionMoves = 18;

ColourValue litColour(std::string_view label) {
    return label == "Label2" || label == "Label3" ? ColourValue{0x000000FF}
                                                  : ColourValue{0x00000FFF};
}

// Where a navigation item leads: the screen it shows, or none for an End.
std::optional<ScreenId> destinationOf(const NavigationRow& row) {
    // The first Show step decides, whatever steps stand before it. A row without one is taken by
    // the callers as the end of the program.
    for (std::size_t i = 0; i < row.stepCount; ++i)
        if (row.steps[i].kind == StepKind::Show)
            return row.steps[i].screen;
    return std::nullopt;
}

// The numbers run against the positions: Scriptlet2 is the left panel and Scriptlet1 the right.
// Going through these two helpers keeps the pair from being swapped.
WebPanel& leftPanel(const Form& form) {
    return form.control<WebPanel>("Scriptlet2");
}
WebPanel& rightPanel(const Form& form) {
    return form.control<WebPanel>("Scriptlet1");
}

// Closes every message box as soon as it is open, and notes what it said.
class MessageBoxes {
public:
    MessageBoxes() {
        // A modal box runs an event loop of its own inside the call that opened it, so the code
        // after that call can't close it. The timer still fires in that inner loop, and that is
        // where the box gets answered.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The title and text are joined by a bar; check() builds its expected text in the same
            // form.
            seen.push_back(box->windowTitle() + QLatin1Char('|') + box->text());
            // Without an OK button the box is rejected instead. Either way it closes, so the inner
            // loop returns and the action that raised the box can go on.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        // An interval of 0 makes the timer fire whenever the event loop has nothing else waiting,
        // so a box is answered as soon as it is active.
        poll_.start(0);
    }
    // Grows over all the runs of a seed and is not cleared between actions, so check() compares
    // against the count taken before the action.
    std::vector<QString> seen;

private:
    QTimer poll_;
};

// `at` is in the target's own coordinates. Qt lists a button among the held ones during its press
// but no longer during its release, and a bare move holds none. sendEvent() delivers at once, so
// the handlers have run when this returns.
void sendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// The pointer moves to `at` in `client` and, if `click`, presses and releases there. The
// window under the pointer takes the events, as on screen.
void pointerAt(Container& client, QPoint at, bool click) {
    // Where no child widget covers the point, the client area itself takes the events; labels and
    // images are drawn rather than widgets of their own, so a click on one arrives there.
    QWidget* target = client.childAt(at);
    if (!target)
        target = &client;
    const QPoint local = target->mapFrom(&client, at);
    // The move comes first even for a click, as a mouse can't press without having got there, and
    // it is what lights the label under the pointer.
    sendMouse(*target, QEvent::MouseMove, local, Qt::NoButton);
    if (!click)
        return;
    sendMouse(*target, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(*target, QEvent::MouseButtonRelease, local, Qt::LeftButton);
}

// A line edit inserts the event's text, not its key code, so typing can use Key_unknown for
// whatever character it sends; Enter and Space need their proper codes to be recognised.
void sendKey(QWidget& target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

// The offscreen platform says on every Show that it cannot raise a window; thousands of
// actions would bury a failure under that line.
QtMessageHandler defaultMessages = nullptr;
// Drops the one message by how it begins and hands the rest to the handler that SetUp() saved, so
// warnings from Qt and the program still show.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    defaultMessages(type, context, message);
}

// The page engine stands in for every panel of every run.
FakeEngine& pageEngine() {
    // Built on first use and kept until the process ends, so it outlives the shells of all seeds
    // whose panels point to it. Its log is shared between them, which is why act() clears it.
    static FakeEngine engine;
    return engine;
}

// ---- The run --------------------------------------------------------------------------------

class RandomUse : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        // A failed ASSERT here leaves SetUp() and GoogleTest then skips the test's body, so no
        // action runs outside the temporary folder.
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        // The settings file of this seed's runs, kept from one run to the next as a restart
        // keeps it.
        ASSERT_TRUE(configuration_.isValid());
        // Set before the first shell is built, so the choices are read from and written to this
        // seed's own folder, which starts empty. That matches leftHanded_ starting as false.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration_.path()));
        // Comes after the change of directory, since the pictures are written under relative
        // names.
        writeScalePictures();
        setPanelEngine(&pageEngine());
        defaultMessages = qInstallMessageHandler(quietMessages);
        rng_.seed(GetParam());
    }

    void TearDown() override {
        // The screens go first, and settle() carries out their deferred deletions while the
        // message filter, the folder and the settings path are still the run's own. The directory
        // is left before the fixture's members, and with them the temporary folder, are destroyed.
        shell_.reset();
        settle();
        qInstallMessageHandler(defaultMessages);
        QDir::setCurrent(previous_);
        qputenv("XDG_CONFIG_HOME", previousConfiguration_);
    }

    void run(int actions) {
        startRun();
        for (step_ = 0; step_ < actions; ++step_) {
            std::ostringstream where;
            where << "PLEKTARO_SEED=" << GetParam() << " step " << step_ << " (run " << runs_
                  << ")";
            SCOPED_TRACE(where.str());
            // An action changes both the program and the model, settle() lets queued work and
            // deletions finish, and only then does check() compare. Checking before settling would
            // see closed screens that still await deletion.
            act();
            settle();
            check();
            // Covers EXPECT and ASSERT failures alike. An ASSERT inside an action leaves just that
            // function, so the loop has to stop here; going on would pile up failures from a model
            // that no longer matches.
            if (HasFailure()) {
                std::string last;
                for (const std::string& a : recent_)
                    last += "\n  " + a;
                // Steps count from 0, so a failure at step 41 needs 42 actions to come round
                // again.
                ADD_FAILURE() << "replay with PLEKTARO_SEED=" << GetParam()
                              << " PLEKTARO_ACTIONS=" << step_ + 1 << "; the last actions:" << last;
                return;
            }
            // A new run goes on with the same generator instead of seeding it afresh, so a later
            // run depends on the draws of the earlier ones and a replay has to start from the
            // seed's first step.
            if (model_.ended)
                startRun();
        }
        std::string kinds;
        for (const auto& [name, count] : done_)
            kinds += (kinds.empty() ? "" : ", ") + std::string(name) + ' ' + std::to_string(count);
        std::printf("seed %u: %d actions, %d runs, %d ended by Quit, Exit or closing the main "
                    "screen, %d message boxes\n  %s\n",
                    GetParam(), actions, runs_, ends_, int(boxes_.seen.size()), kinds.c_str());
    }

private:
    // ---- runs ----

    void startRun() {
        // The old shell is gone and its deletions are done before the log is cleared, so that
        // players dropped by the old tuner are not counted against the new run. The model starts
        // anew here, but leftHanded_ is left alone because the settings file outlives the shell.
        shell_.reset();
        settle();
        players_.log.clear();
        ended_ = 0;
        model_ = Model{};
        shell_ = std::make_unique<app::Shell>(
            [this](ScreenId id, std::shared_ptr<audio::SoundOutput> sound,
                   std::shared_ptr<preferences::Preferences> choices) -> std::unique_ptr<Form> {
                // Players that record what they are told, so the run makes no sound that the
                // tests listening to the sound server could hear.
                if (id == ScreenId::Tuner)
                    return std::make_unique<Tuner>(players_.factory(), choices);
                if (id == ScreenId::ChordChart)
                    return std::make_unique<ChordChart>(phrases_.factory(), choices);
                if (id == ScreenId::ScaleViewer)
                    return std::make_unique<ScaleViewer>(phrases_.factory(), choices);
                return app::makeScreen(id, std::move(sound), std::move(choices));
            },
            [this] { ++ended_; });
        shell_->start();
        ++runs_;
        settle();
    }

    Form* screen(ScreenId id) const { return shell_->screen(id); }

    void note(std::string what) {
        recent_.push_back(std::move(what));
        if (recent_.size() > RememberedActions)
            recent_.pop_front();
    }

    // Handling an event may post new ones, and a deletion may lead to more, so the pair is
    // repeated three times. processEvents() alone would leave deleteLater() requests from this
    // level waiting, hence the explicit call for them.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // ---- actions ----

    // A kind of action: its name in the summary, what does it, and how often it comes up.
    struct Choice {
        std::string_view name;
        void (RandomUse::*perform)();
        // Relative to the sum of the weights for the screen in front, so the same weight is a
        // different chance on different screens: "navigate" has 12 of 34 on the main screen and 12
        // of 58 on the chord chart.
        int weight;
    };
    std::map<std::string_view, int> done_; // actions of each kind, by name

    void act() {
        // The logs and the box count cover one action each. Clearing them here, before the action,
        // means that a call left over from earlier can't be taken for this one's, nor excuse one
        // that is missing.
        expectedLog_.clear();
        players_.log.clear();
        pageEngine().log.clear();
        boxesBefore_ = boxes_.seen.size();
        boxesExpected_ = 0;

        // What may happen to any screen, then what the user can reach on the screen in front.
        using Choices = std::vector<Choice>;
        // Listed first, so these take the lowest rolls on every screen.
        static const Choices anywhere{
            {"navigate", &RandomUse::navigate,        12},
            {"close",    &RandomUse::closeSomeScreen, 2 },
            {"notify",   &RandomUse::notifySomePanel, 8 },
        };
        // clang-format off
        static const std::array<Choices, ScreenCount> onScreen{{
            /* MainMenu */    {{"pointer", &RandomUse::movePointer,      12}},
            /* ChordChart */  {{"pick",    &RandomUse::pickChord,        14},
                               {"type",    &RandomUse::typeIntoPicker,   10},
                               {"tick",    &RandomUse::tickByHand,       4 },
                               {"listen",  &RandomUse::listen,           6 },
                               {"hand",    &RandomUse::turnHand,         2 }},
            /* Tuner */       {{"tuning",  &RandomUse::chooseTuning,     10},
                               {"string",  &RandomUse::clickString,      14},
                               {"hand",    &RandomUse::turnHand,         2 }},
            /* ScaleViewer */ {{"pick",    &RandomUse::pickScaleOrTonic, 10},
                               {"type",    &RandomUse::typeIntoPicker,   8 },
                               {"button",  &RandomUse::pressViewButton,  10},
                               {"listen",  &RandomUse::listen,           6 },
                               {"hand",    &RandomUse::turnHand,         2 }},
        }};
        // clang-format on
        Choices choices = anywhere;
        const Choices& own = onScreen[indexOf(model_.visible)];
        choices.insert(choices.end(), own.begin(), own.end());
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        // Walks through the weights, taking off each one passed. On the main screen, with a total
        // of 34, rolls 0 to 11 navigate, 12 and 13 close, 14 to 21 notify and 22 to 33 move the
        // pointer; a roll of 13 becomes 13 - 12 = 1, which is below 2 and so closes a screen.
        int roll = below(rng_, total);
        const Choice* chosen = &choices.front();
        for (const Choice& c : choices) {
            if (roll < c.weight) {
                chosen = &c;
                break;
            }
            roll -= c.weight;
        }
        // Counted by name, so kinds that several screens share, such as "hand" or "pick", are
        // added together in the summary.
        ++done_[chosen->name];
        (this->*chosen->perform)();
    }

    void navigate() {
        std::vector<const NavigationRow*> rows;
        for (const NavigationRow& row : NavigationTable)
            if (row.screen == model_.visible)
                rows.push_back(&row);
        // Ends are rarer than moves, so that runs are long enough to build up state.
        const NavigationRow* row = rows[std::size_t(below(rng_, int(rows.size())))];
        // An End that was drawn stands one time in six; otherwise rows are drawn again until one
        // leads to a screen. That loop relies on each screen having at least one such row. oneIn()
        // is drawn for an End alone, so editing the table shifts the draws that follow.
        if (!destinationOf(*row) && !oneIn(rng_, 6))
            while (!destinationOf(*row))
                row = rows[std::size_t(below(rng_, int(rows.size())))];
        note(std::string(nameOf(row->screen)) + ": " + std::string(row->control) + " \"" +
             std::string(row->caption) + '"');

        const std::optional<ScreenId> to = destinationOf(*row);
        // Has to be read before the model marks the screen as loaded below; afterwards a first
        // showing could not be told from a return to a screen that was merely hidden.
        const bool creates = to && !model_.isLoaded(*to);
        if (row->screen == ScreenId::MainMenu) {
            auto& label = screen(ScreenId::MainMenu)->control<Label>(row->control);
            // The main screen's entries are labels, reached with the pointer at a random spot
            // inside them; the other screens' entries are menu items, triggered directly.
            const QRect rect = toPixels(label.place());
            QPoint at(rect.left() + below(rng_, rect.width()),
                      rect.top() + below(rng_, rect.height()));
            Container& client = screen(ScreenId::MainMenu)->client();
            if (client.childAt(at))
                at = rect.center(); // a sponsor panel covers that pixel
            pointerAt(client, at, true);
            model_.lit = row->control;
        } else {
            QAction* item = screen(row->screen)->menuItem(row->control);
            ASSERT_NE(item, nullptr) << row->control;
            item->trigger();
        }
        if (!to)
            return endOfRun();
        // The screen left behind stays loaded and keeps its state, so just the destination's flag
        // changes. Coming back to it must show what it showed before.
        model_.visible = *to;
        model_.loaded[indexOf(*to)] = true;
        if (creates && *to == ScreenId::Tuner)
            expectPlayers("make");
    }

    // The list can't be empty during a run: the main screen is loaded from the start, and closing
    // it while it is on view ends the run.
    ScreenId someLoadedScreen() {
        std::vector<ScreenId> loaded;
        for (ScreenId id : AllScreens)
            if (model_.isLoaded(id))
                loaded.push_back(id);
        return loaded[std::size_t(below(rng_, int(loaded.size())))];
    }

    void closeSomeScreen() {
        const ScreenId id = someLoadedScreen();
        note("close " + std::string(nameOf(id)) + (id == model_.visible ? "" : " (hidden)"));
        // The request goes to hidden screens too. Three outcomes follow: a hidden screen stays
        // loaded as it was, the main screen on view ends the program, and a feature screen on view
        // is unloaded and gives way to the main screen.
        screen(id)->close();
        if (id != model_.visible)
            return; // a hidden screen has no close box: the request changes nothing
        if (id == ScreenId::MainMenu)
            return endOfRun();
        model_.visible = ScreenId::MainMenu;
        forget(id);
    }

    // The screen is gone; the next showing starts it afresh.
    void forget(ScreenId id) {
        model_.loaded[indexOf(id)] = false;
        model_.panels[indexOf(id)] = PanelsModel{};
        switch (id) {
        case ScreenId::ChordChart:
            model_.chart = ChordChartModel{};
            break;
        case ScreenId::Tuner:
            model_.tuner = TunerModel{};
            // The tuner owns its players, so they go with it; checkPlayers() then wants one "drop"
            // for each sound.
            expectPlayers("drop");
            break;
        case ScreenId::ScaleViewer:
            model_.scales = ScalesModel{};
            break;
        case ScreenId::MainMenu:
            break;
        }
    }

    // Quit, Exit and closing the main screen all end up here. The shell must take down whatever is
    // still loaded, hidden screens included, so a tuner in the background drops its players as
    // well. check() then looks for empty slots instead of the screens' contents.
    void endOfRun() {
        if (model_.isLoaded(ScreenId::Tuner))
            expectPlayers("drop");
        model_.ended = true;
        ++ends_;
    }

    // Expects one entry per sound file, in the form of the recorder's log: the word "make",
    // "reset" or "drop", a space and the file.
    void expectPlayers(const std::string& what) {
        for (const StringSoundRow& sound : StringSounds)
            expectedLog_.push_back(what + " " + std::string(sound.file));
    }

    enum class Notice { DataNotice, NoticeOne, NoticeTwo };

    // Raises one of three notices, with a random payload, on either panel of any loaded screen,
    // hidden ones included. Most combinations must change nothing; the branches after the call
    // spell out the few that do.
    void notifySomePanel() {
        const ScreenId id = someLoadedScreen();
        const bool right = oneIn(rng_, 2);
        const auto notice = static_cast<Notice>(below(rng_, 3));
        WebPanel& panel = right ? rightPanel(*screen(id)) : leftPanel(*screen(id));
        const QString name = randomText(rng_);
        QVariant value;
        switch (below(rng_, 5)) {
        case 0:
            break;
        case 1:
            // Spans both signs: from -536,870,912 to 536,870,911.
            value = below(rng_, 1 << 30) - (1 << 29);
            break;
        case 2:
            value = randomText(rng_);
            break;
        case 3:
            value = QVariantList{1.5, randomText(rng_), QVariant()};
            break;
        default:
            value = QVariantMap{
                {randomText(rng_), randomText(rng_)}
            };
            break;
        }
        constexpr std::array<std::string_view, 3> noticeNames{"DataNotice", "NoticeOne",
                                                              "NoticeTwo"};
        note(std::string(nameOf(id)) + (right ? " right" : " left") + " panel raises " +
             std::string(noticeNames[std::size_t(notice)]) +
             (panel.view() ? "" : " (before its page view)"));

        FakeEngine::View* view = panel.view() ? &fakeView(panel) : nullptr;
        // Read before the notice, because a view's counter keeps adding up over its life and the
        // difference is what is checked.
        const int reloadsBefore = view ? view->reloads : 0;
        // From the page when it has a view, as the panel's own signal before that.
        PanelHost* page = view ? &view->host() : nullptr;
        switch (notice) {
        case Notice::DataNotice:
            page ? page->pageDataNotice(name, value) : emit panel.dataNotice(name, value);
            break;
        case Notice::NoticeOne:
            page ? page->pageNoticeOne() : emit panel.noticeOne();
            break;
        case Notice::NoticeTwo:
            page ? page->pageNoticeTwo() : emit panel.noticeTwo();
            break;
        }
        // Delivers what the notice queued, since the reload count is compared further down, before
        // the run loop settles.
        QCoreApplication::sendPostedEvents();

        PanelsModel& shown = model_.panels[indexOf(id)];
        const QString site = sponsorSiteAddress();
        // Each of the three notices sends this panel to the sponsor's site, and NoticeOne also
        // makes it the kept address. On the left panel of the same screen NoticeOne brings up a
        // message box instead.
        if (id == ScreenId::ChordChart && right) {
            shown.rightPage = site;
            if (notice == Notice::NoticeOne)
                shown.rightKeptAddress = site;
        }
        if (id == ScreenId::ChordChart && !right && notice == Notice::NoticeOne)
            boxesExpected_ = 1;
        if (view) {
            // A single case reloads: NoticeTwo on the main screen's right panel. The other
            // combinations must leave the count as it was.
            const bool reloads = id == ScreenId::MainMenu && right && notice == Notice::NoticeTwo;
            EXPECT_EQ(view->reloads - reloadsBefore, reloads ? 1 : 0);
        }
    }

    void movePointer() {
        Form& main = *screen(ScreenId::MainMenu);
        Container& client = main.client();
        const QPoint at(below(rng_, client.rect().width()), below(rng_, client.rect().height()));
        note("pointer to (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")");
        pointerAt(client, at, false);
        // The panel takes the move there, so the main screen sees nothing and the lit label stays
        // as it was.
        if (client.childAt(at))
            return; // over a sponsor panel
        for (std::string_view label : MenuLabels)
            if (toPixels(main.control<Label>(label).place()).contains(at))
                model_.lit = label;
    }

    // `which` is 0 or 1 and means the same picker here as in fieldModel(), so the two must keep
    // the same order. On the chart 0 is Combo4, on the viewer Combo1. Call it with one of these
    // two screens in front, since others would fall through to the viewer's names.
    ComboBox& pickerOnView(int which) {
        constexpr std::array<std::string_view, 2> chart{"Combo4", "Combo3"};
        constexpr std::array<std::string_view, 2> scales{"Combo1", "Combo2"};
        const auto& names = model_.visible == ScreenId::ChordChart ? chart : scales;
        return screen(model_.visible)->control<ComboBox>(names[std::size_t(which)]);
    }

    QString& fieldModel(int which) {
        if (model_.visible == ScreenId::ChordChart)
            return which == 0 ? model_.chart.g : model_.chart.c;
        return which == 0 ? model_.scales.scale : model_.scales.tonic;
    }

    void pickChord() {
        const auto list = oneIn(rng_, 2) ? ChordList::CToF : ChordList::GToPower;
        ComboBox& combo =
            screen(ScreenId::ChordChart)->control<ComboBox>(chord_chart::pickerOf(list).control);
        const std::span<const ChordEntry> chords = chordsOf(list);
        const int index = below(rng_, int(chords.size()));
        const ChordEntry& entry = chords[std::size_t(index)];
        note("Form1: choose \"" + std::string(entry.name) + "\" in " +
             std::string(chord_chart::pickerOf(list).control));
        // Qt's combo box raises activated() for a user's choice and not when code sets the index,
        // so the signal is sent by hand to stand for the click.
        combo.setCurrentIndex(index);
        emit combo.activated(index);

        ChordChartModel& chart = model_.chart;
        (list == ChordList::GToPower ? chart.g : chart.c) = text::toQString(entry.name);
        // A choice from either list sets the one name, the ticks, the markers and the captions
        // together. Ticks set by hand before it are overwritten.
        chart.name = text::toQString(entry.name);
        const ChordView view = viewOf(entry);
        for (std::size_t i = 0; i < StringCount; ++i) {
            chart.ticks[i] = view.openTicks[i];
            chart.markers[i] = view.markerPositions[i];
            chart.captions[i] = text::toQString(view.captions[i]);
        }
    }

    void pickScaleOrTonic() {
        const int which = below(rng_, 2);
        ComboBox& combo = pickerOnView(which);
        // The item's index is used directly in Scales or Tonics below, so the drop-down must list
        // the same entries in the same order. The picture on view does not change until the button
        // is pressed.
        const int index = below(rng_, combo.count());
        note("sclaes: choose item " + std::to_string(index) + " in " +
             combo.objectName().toStdString());
        combo.setCurrentIndex(index);
        emit combo.activated(index);
        fieldModel(which) = which == 0 ? text::toQString(Scales[std::size_t(index)].name)
                                       : text::toQString(Tonics[std::size_t(index)]);
    }

    // Key by key, or pasted; over the whole field or after what it holds; sometimes with Enter
    // after it, which never chooses.
    void typeIntoPicker() {
        const int which = below(rng_, 2);
        ComboBox& combo = pickerOnView(which);
        QLineEdit& field = *combo.lineEdit();
        const QString text = randomText(rng_);
        const bool replace = !oneIn(rng_, 4);
        // Long texts are always pasted, which spares up to 10,000 pairs of key events. The second
        // draw happens for short texts alone, so the length of the text also affects the draws
        // after it.
        const bool keys = text.size() <= 64 && oneIn(rng_, 2);
        const bool enter = oneIn(rng_, 3);
        note(std::string(nameOf(model_.visible)) + ": " + (keys ? "type " : "paste ") +
             describe(text).toStdString() + (replace ? " over " : " after the text of ") +
             combo.objectName().toStdString() + (enter ? ", then Enter" : ""));
        const QString before = field.text();
        if (replace)
            field.selectAll();
        else
            field.end(false);
        if (keys) {
            for (QChar c : text)
                sendKey(field, Qt::Key_unknown, QString(c));
        } else {
            field.insert(text);
            // A paste replaces the selection or lands at the end, and the field cuts the result at
            // its maximum length: "or" after "Maj" must read "Major". Typed keys get no such
            // check, as the field may treat control characters as commands or ignore them.
            EXPECT_EQ(field.text(), (replace ? text : before + text).left(field.maxLength()));
        }
        if (enter)
            sendKey(field, Qt::Key_Return, QStringLiteral("\r"));
        // The field's own content becomes the expectation, and nothing else in the model changes.
        // If Enter or an exact name had made a choice, the chord's name, markers or picture would
        // no longer agree with the model.
        fieldModel(which) = combo.text();
    }

    void tickByHand() {
        const auto string = std::size_t(below(rng_, int(StringCount)));
        note("Form1: click " + std::string(chord_chart::OpenStringBoxes[string].name));
        screen(ScreenId::ChordChart)
            ->control<CheckBox>(chord_chart::OpenStringBoxes[string].name)
            .click();
        // Just the one tick turns. The chord's name, markers and captions stay, even when the
        // ticks no longer fit the named chord.
        model_.chart.ticks[string] = !model_.chart.ticks[string];
    }

    // A click anywhere on the chord diagram or the scale picture, or the space bar on it: the
    // chart strums whatever it shows, the viewer plays only while it shows a picture, and
    // nothing that shows changes.
    void listen() {
        const bool chart = model_.visible == ScreenId::ChordChart;
        Form& form = *screen(model_.visible);
        Container& area = chart ? static_cast<Container&>(form.control<Frame>("Frame1"))
                                : form.control<PictureBox>("Minorx");
        // The phrase log serves both screens and is not cleared between actions, so plays are
        // counted from here.
        const std::size_t before = phrases_.played.size();
        if (oneIn(rng_, 3)) {
            note(std::string(chart ? "Form1: Space on Frame1" : "sclaes: Space on Minorx"));
            area.setFocus(Qt::TabFocusReason);
            sendKey(area, Qt::Key_Space, QStringLiteral(" "));
            // The bar plays only in the window that has the keyboard, which a test window
            // need not be; at most one phrase either way.
            EXPECT_LE(phrases_.played.size(), before + 1);
            return;
        }
        // Somewhere off the open-string boxes, which keep their own click (in pixels: a placed
        // control's width() is in twips).
        const QRect pixels = area.rect();
        QPoint at;
        // Draws points until one is free of child widgets, so it relies on the area having some
        // uncovered ground.
        do
            at = QPoint(below(rng_, pixels.width()), below(rng_, pixels.height()));
        while (area.childAt(at));
        note(std::string(chart ? "Form1: click Frame1 at " : "sclaes: click Minorx at ") +
             std::to_string(at.x()) + "," + std::to_string(at.y()));
        sendMouse(area, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(area, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        // The chart plays in any state, even before a chord is chosen, while the viewer stays
        // silent when it shows nothing or a notice.
        const bool plays = chart || model_.scales.shows == ScalesModel::Shows::Picture;
        EXPECT_EQ(phrases_.played.size(), before + (plays ? 1 : 0));
        // The strum is what the right-handed diagram would sound, whichever way it faces.
        if (chart && phrases_.played.size() == before + 1) {
            EXPECT_EQ(phrases_.played.back().notes,
                      diagramNotes(model_.chart.ticks, model_.chart.markers));
        }
    }

    void pressViewButton() {
        note("sclaes: Click to View");
        screen(ScreenId::ScaleViewer)->control<CommandButton>("Command1").click();
        ScalesModel& scales = model_.scales;
        // Looks up the text as the field holds it, so a near miss or a prompt finds no index. The
        // press then changes nothing, and an earlier picture or notice stays on view.
        const auto scale = scaleIndex(scales.scale.toStdString());
        const auto tonic = tonicIndex(scales.tonic.toStdString());
        if (!scale || !tonic)
            return;
        // A bad file and a missing one both lead to a notice, and a picture shown before must be
        // gone then. The expected picture is made again from the pair, not read from the disk.
        if (kindOf(*scale, *tonic) == FileKind::Good) {
            scales.shows = ScalesModel::Shows::Picture;
            scales.picture = goodPicture(*scale, *tonic);
        } else {
            scales.shows = ScalesModel::Shows::Notice;
            scales.picture = {};
        }
    }

    // Left-handed, checked or unchecked on the screen in front: one choice for every screen,
    // kept in the settings file for the next run.
    void turnHand() {
        note(std::string(nameOf(model_.visible)) + ": Left-handed");
        screen(model_.visible)->menuItem(preferences::LeftHandedItem)->trigger();
        // Changes the expectation for all feature screens, not just the one in front; checkHand()
        // reads the same flag on those that are loaded.
        leftHanded_ = !leftHanded_;
    }

    void chooseTuning() {
        const TuningPanel& panel = TuningPanels[std::size_t(below(rng_, int(TuningCount)))];
        note("Form2: Tunings " + std::string(panel.menuItem));
        screen(ScreenId::Tuner)->menuItem(panel.menuItem)->trigger();
        model_.tuner.chosen = panel.tuning;
    }

    // A click on string s of the panel in front, where the user sees it.
    void clickString() {
        const StringIndex string = FirstString + below(rng_, int(StringCount));
        const TuningId front = model_.tuner.front();
        // Both lookups are dereferenced without a test for the end, so the tables must hold a
        // panel for each tuning and a picture for each string of each panel.
        const TuningPanel& panel = *std::ranges::find(TuningPanels, front, &TuningPanel::tuning);
        const StringPicture& picture = *std::ranges::find_if(StringPictures, [&](const auto& p) {
            return p.frame == panel.frame && p.string == string;
        });
        note("Form2: click string " + std::to_string(string) + " (" + std::string(picture.image) +
             ")");
        Form& tuner = *screen(ScreenId::Tuner);
        const Frame& frame = tuner.control<Frame>(panel.frame);
        // An image's place is relative to its frame and in twips, while the frame's geometry is in
        // pixels of the client area. So the place is converted first and then moved by the frame's
        // corner.
        const QPoint at = frame.geometry().topLeft() +
                          toPixels(tuner.control<Image>(picture.image).place()).center();
        QWidget* under = tuner.client().childAt(at);
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(under->objectName(), text::toQString(panel.frame)) << "the panel in front";
        pointerAt(tuner.client(), at, true);
        // A click must reset all the players and then play the one for this tuning and string. As
        // the last entry is a "play", checkPlayers() compares this list in order.
        expectPlayers("reset");
        expectedLog_.push_back("play " + std::string(rowOf(soundFor(front, string)).file));
    }

    // ---- checks ----

    void check() {
        checkPlayers();
        EXPECT_EQ(boxes_.seen.size() - boxesBefore_, boxesExpected_) << "message boxes";
        if (boxes_.seen.size() > boxesBefore_) {
            EXPECT_EQ(boxes_.seen.back(), text::toQString(NoSponsorCaption) + QLatin1Char('|') +
                                              text::toQString(NoSponsorText));
        }
        // After the end there are no windows left to look at, so the remaining checks are skipped.
        if (model_.ended) {
            EXPECT_EQ(ended_, 1) << "the program ends once";
            for (ScreenId id : AllScreens)
                EXPECT_EQ(screen(id), nullptr) << nameOf(id) << ": every window goes";
            return;
        }
        EXPECT_EQ(ended_, 0);

        int visible = 0;
        for (ScreenId id : AllScreens) {
            const Form* form = screen(id);
            EXPECT_EQ(form != nullptr, model_.isLoaded(id)) << nameOf(id) << " loaded";
            EXPECT_EQ(shell_->navigator().screens().loaded(id), model_.isLoaded(id)) << nameOf(id);
            if (!form)
                continue;
            visible += form->isVisible() ? 1 : 0;
            EXPECT_EQ(form->isVisible(), id == model_.visible) << nameOf(id) << " on view";
            checkPanels(id, *form);
        }
        EXPECT_EQ(visible, 1) << "exactly one screen on view";
        // The checks below take the main screen as present. If the loaded or visible screens are
        // already wrong, going on could follow a null pointer and bury the first finding.
        if (HasFailure())
            return;
        checkMainScreen(*screen(ScreenId::MainMenu));
        if (const Form* chart = screen(ScreenId::ChordChart))
            checkChordChart(*chart);
        if (const Form* tuner = screen(ScreenId::Tuner))
            checkTuner(*tuner);
        if (const Form* scales = screen(ScreenId::ScaleViewer))
            checkScales(*scales);
    }

    void checkPlayers() {
        std::vector<std::string> seen = players_.log;
        std::vector<std::string> expected = expectedLog_;
        // Players are made and dropped in no particular order; a click's calls are in order.
        if (!expected.empty() && !expected.back().starts_with("play ")) {
            std::ranges::sort(seen);
            std::ranges::sort(expected);
        }
        EXPECT_EQ(seen, expected) << "calls to the sound players";
    }

    void checkPanels(ScreenId id, const Form& form) {
        const PanelsModel& model = model_.panels[indexOf(id)];
        const WebPanel& left = leftPanel(form);
        const WebPanel& right = rightPanel(form);
        EXPECT_EQ(left.address(), model.leftPage) << nameOf(id);
        EXPECT_EQ(right.address(), model.rightPage) << nameOf(id);
        EXPECT_EQ(right.keptAddress(), model.rightKeptAddress) << nameOf(id);
        EXPECT_FALSE(left.isHidden() || right.isHidden()) << nameOf(id);
        EXPECT_EQ(left.width(), LeftPanelWidth);
        EXPECT_EQ(left.height(), LeftPanelHeight);
        EXPECT_EQ(right.width(), RightPanelWidth);
        EXPECT_EQ(right.height(), RightPanelHeight);
        for (const WebPanel* panel : {&left, &right}) {
            // A panel may not have its view yet, or the view may not have been given an address.
            // Then there is no page to compare, and the panel's own address, checked above, has to
            // do.
            if (panel->view() && !fakeView(*panel).addresses.isEmpty()) {
                EXPECT_EQ(fakeView(*panel).addresses.back(), panel->address())
                    << nameOf(id) << ' ' << panel->objectName().toStdString() << " page on view";
            }
        }
    }

    void checkMainScreen(const Form& main) {
        for (std::string_view label : MenuLabels)
            EXPECT_EQ(main.control<Label>(label).backColour(),
                      label == model_.lit ? litColour(label) : Black)
                << label;
        // Wherever the slide-in stands, both elements have made the same number of moves.
        const Twips title = main.control<Image>("Image1").left();
        const Twips version = main.control<Label>("Label1").left();
        // How far the slide-in has got depends on the clock, so it is read from the title and not
        // predicted. A title at -2860 means (-2860 + 3360) / 250 = 2 moves, and the version line
        // must then be at 9240 - 500 = 8740. Multiplying back in the next check catches a title
        // that stands between two steps.
        const Twips moves = (title - TitleStartLeft) / SlidePerTick;
        EXPECT_EQ(title, TitleStartLeft + SlidePerTick * moves);
        EXPECT_TRUE(moves >= 0 && moves <= TitleMoves) << moves;
        // Capped because the version line stops first: from 18 moves on it stays at 4740 while the
        // title goes on.
        EXPECT_EQ(version, VersionStartLeft - SlidePerTick * std::min(moves, VersionMoves));
    }

    // Every feature screen's item shows the one choice.
    void checkHand(const Form& screen) {
        EXPECT_EQ(screen.menuItem(preferences::LeftHandedItem)->isChecked(), leftHanded_)
            << "Left-handed on " << screen.objectName().toStdString();
    }

    void checkChordChart(const Form& chart) {
        checkHand(chart);
        const ChordChartModel& model = model_.chart;
        const Handedness hand = leftHanded_ ? Handedness::Left : Handedness::Right;
        EXPECT_EQ(chart.control<ComboBox>("Combo4").text(), model.g);
        EXPECT_EQ(chart.control<ComboBox>("Combo3").text(), model.c);
        EXPECT_EQ(chart.control<Label>("Label22").caption(), model.name);
        for (StringIndex s = FirstString; s <= LastString; ++s) {
            const auto i = std::size_t(s - FirstString);
            SCOPED_TRACE("string " + std::to_string(s));
            EXPECT_EQ(chart.control<CheckBox>(chord_chart::OpenStringBoxes[i].name).isChecked(),
                      model.ticks[i]);
            // The model holds the right-handed places; a marker on a fret stands at its
            // string's place in the diagram facing the choice, a hidden one where it was.
            const Shape& marker = chart.control<Shape>(chord_chart::FingerMarkers[i].name);
            // Gives no fret for a marker at its hidden place. Such a marker is expected where the
            // model has it and is not mirrored; one on a fret is placed again for the hand in use.
            const std::optional<int> fret = fretShownAt(s, model.markers[i]);
            const Point at = fret ? markerPosition(s, *fret, hand) : model.markers[i];
            EXPECT_EQ(marker.left(), at.left);
            EXPECT_EQ(marker.top(), at.top);
            const chord_chart::OpenStringBox& b = chord_chart::OpenStringBoxes[i];
            EXPECT_EQ(chart.control<CheckBox>(b.name).left(), placedLeft(b.left, b.width, hand));
            EXPECT_EQ(chart.control<Label>(chord_chart::tablatureCaptionOf(s).name).caption(),
                      model.captions[i]);
        }
    }

    void checkTuner(const Form& tuner) {
        checkHand(tuner);
        static const QImage strip(QStringLiteral(":/art/strings/string1.bmp"));
        // The strip is flipped left to right for the left hand, not top to bottom, and it is
        // compared pixel by pixel.
        EXPECT_EQ(tuner.control<Image>("Image1").picture(),
                  leftHanded_ ? strip.mirrored(true, false) : strip);
        for (const TuningPanel& panel : TuningPanels) {
            const bool chosen = model_.tuner.chosen == panel.tuning;
            // With no tuning chosen all three frames show, yet the menu ticks Standard alone.
            // After a choice both the visible frame and the tick follow it.
            EXPECT_EQ(!tuner.control<Frame>(panel.frame).isHidden(), !model_.tuner.chosen || chosen)
                << panel.frame;
            EXPECT_EQ(tuner.menuItem(panel.menuItem)->isChecked(),
                      model_.tuner.chosen ? chosen : panel.tuning == TuningId::Standard)
                << panel.menuItem;
        }
        for (const StringPicture& picture : StringPictures)
            EXPECT_EQ(tuner.control<Image>(picture.image).top(),
                      tuner::stripOf(picture.string).restTop)
                << picture.image;
    }

    void checkScales(const Form& viewer) {
        checkHand(viewer);
        const ScalesModel& model = model_.scales;
        EXPECT_EQ(viewer.control<ComboBox>("Combo1").text(), model.scale);
        EXPECT_EQ(viewer.control<ComboBox>("Combo2").text(), model.tonic);
        const PictureBox& box = viewer.control<PictureBox>("Minorx");
        switch (model.shows) {
        case ScalesModel::Shows::Nothing:
            EXPECT_TRUE(box.picture().isNull());
            EXPECT_TRUE(box.notice().isEmpty());
            break;
        case ScalesModel::Shows::Picture:
            // The loaded picture may be stored in another pixel format than the one it was made
            // in, so it is converted first and the comparison is about the pixels.
            EXPECT_EQ(box.picture().convertToFormat(QImage::Format_RGB32), model.picture);
            EXPECT_TRUE(box.notice().isEmpty());
            break;
        case ScalesModel::Shows::Notice:
            EXPECT_TRUE(box.picture().isNull());
            EXPECT_FALSE(box.notice().isEmpty());
            break;
        }
    }

    QTemporaryDir folder_;
    // Read while the fixture is being built, before SetUp() changes the directory;
    // previousConfiguration_ is taken early for the same reason.
    QString previous_ = QDir::currentPath();
    QTemporaryDir configuration_;
    QByteArray previousConfiguration_ = qgetenv("XDG_CONFIG_HOME");
    bool leftHanded_ = false; // as the settings file says, across runs
    Rng rng_;
    test::Recorder players_;
    test::PhraseLog phrases_;
    MessageBoxes boxes_;
    // Stands after the recorders and message boxes that its screens use, because members are
    // destroyed in reverse order. TearDown() normally empties it earlier.
    std::unique_ptr<app::Shell> shell_;
    Model model_;
    int ended_ = 0;
    int runs_ = 0;
    int ends_ = 0;
    int step_ = 0;
    std::deque<std::string> recent_;
    std::vector<std::string> expectedLog_;
    std::size_t boxesBefore_ = 0;
    std::size_t boxesExpected_ = 0;
};

// The window system may still ask to close a screen that is not on view. Only a screen on view
// has a close box: the request changes nothing, and the screen in front stays the only one.
TEST(CloseRequest, ForAHiddenScreenLeavesEveryScreenAsItWas) {
    test::Recorder players;
    // Tries each screen with each of its navigation entries that leads to another screen, so a
    // screen is closed behind every neighbour it can open. Ends are skipped, as they leave no
    // screen in front.
    for (ScreenId hidden : AllScreens)
        for (const NavigationRow& away : NavigationTable) {
            const std::optional<ScreenId> front = destinationOf(away);
            if (away.screen != hidden || !front)
                continue;
            SCOPED_TRACE(std::string(nameOf(hidden)) + " closed behind " +
                         std::string(nameOf(*front)));
            int ended = 0;
            // A fresh shell for each pair, so a state left by one case can't help or spoil the
            // next.
            app::Shell shell(
                [&](ScreenId id, std::shared_ptr<audio::SoundOutput> sound,
                    std::shared_ptr<preferences::Preferences> choices) -> std::unique_ptr<Form> {
                    if (id == ScreenId::Tuner)
                        return std::make_unique<Tuner>(players.factory(), choices);
                    return app::makeScreen(id, std::move(sound), std::move(choices));
                },
                [&] { ++ended; });
            shell.start();
            // Brings the screen to the front from the main screen first; `away` then hides it
            // again by going on to its destination.
            for (const NavigationRow& open : NavigationTable)
                if (open.screen == ScreenId::MainMenu && destinationOf(open) == hidden)
                    shell.navigator().perform(open);
            shell.navigator().perform(away);
            Form* before = shell.screen(hidden);
            ASSERT_FALSE(before->isVisible());

            before->close();
            // Carries out any deletion the request may have queued. Without it a screen wrongly
            // marked for deletion would still be there for the checks below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(ended, 0);
            // Compares addresses, so a screen that had been dropped and loaded afresh would
            // normally show as a different one.
            EXPECT_EQ(shell.screen(hidden), before) << "still loaded, state and all";
            for (ScreenId id : AllScreens) {
                if (const Form* form = shell.screen(id)) {
                    EXPECT_EQ(form->isVisible(), id == *front) << nameOf(id);
                }
            }
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(RandomUse, EveryActionLeavesOneScreenOnViewShowingWhatTheLastActionAskedFor) {
    run(actionsPerSeed());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

} // namespace
} // namespace plektaro::screens
