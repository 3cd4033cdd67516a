/*
 * Builds a window from constant tables of menus and controls, turns a chosen scale and tonic into
 * a picture, and plays the scale on view. The button's click goes through viewStep(), which checks
 * the pair, to view(), which loads the picture and keeps shown_, the screen texts and the
 * accessible descriptions in step. face() and playShown() start from shown_ instead of the
 * pickers, so a change of handedness or a click on the picture acts on what is on view. While
 * shown_ is empty both do nothing.
 */
#include <plektaro/ui/scales/scale_viewer.h>

#include <plektaro/core/scale_catalogue.h>
#include <plektaro/core/screens.h>
#include <plektaro/tools/content/scale_model.h>
#include <plektaro/ui/scales/picture_loader.h>
#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/accessibility.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace plektaro::screens {

using namespace toolkit;

namespace {
constexpr FormSpec Window{
    nameOf(ScreenId::ScaleViewer), {1815, 1395, 9195, 5565},
     false
};

// clang-format off
constexpr std::array<MenuRow, 4> Menus{{
    {"mnuFile", "&File", "mnuBAck",    "&Back To Main"},
    {"mnuFile", "&File", "mnuENd",     "E&xit"},
    {"mnuview", "&View", "mnbuCHords", "Chords"},
    {"mnuview", "&View", "sgd",        "Tuner"},
}};

constexpr Style Caption{.transparent = true};
constexpr Style NoticeStyle{
    .fore = White, .transparent = true, .font = {"MS Sans Serif", 7.5, false}
};

// Stored order is stacking order: the first row lies in front.
constexpr std::array<ControlRow, 8> Layout{{
    {"Minorx",   Kind::PictureBox,    "", 1080, 480,  7095, 2535, {},               {.back = WindowBackgroundColour}},
    {"Label1",   Kind::Label,         "", 1080, 3240, 855,  255,  "Scale:",         Caption},
    {"Combo1",   Kind::ComboBox,      "", 1800, 3240, 2295, 315,  ScalePrompt},
    {"Label2",   Kind::Label,         "", 4200, 3240, 615,  255,  "Tonic:",         Caption},
    {"Combo2",   Kind::ComboBox,      "", 4800, 3240, 1455, 315,  TonicPrompt},
    {"Command1", Kind::CommandButton, "", 6360, 3240, 1815, 375,  "&Click to View"},
    {"Line1",    Kind::Line,          "", 240,  3720, 9000, 3720, {},               {.invert = true}},
    // One line in the strip between the picture and the pickers, empty but for a left-handed
    // view that has to show a right-handed picture.
    {"handNotice", Kind::Label,       "", 1080, 3015, 7095, 225,  {},               NoticeStyle},
}};
// clang-format on

constexpr std::string_view ViewMenu = "mnuview";

// Each handle is looked up in Layout by the row's name, so renaming a row means renaming it here
// too.
constexpr Handle<PictureBox> Minorx = handleOf<PictureBox>(Layout, "Minorx");
constexpr Handle<ComboBox> Combo1 = handleOf<ComboBox>(Layout, "Combo1");
constexpr Handle<ComboBox> Combo2 = handleOf<ComboBox>(Layout, "Combo2");
constexpr Handle<CommandButton> Command1 = handleOf<CommandButton>(Layout, "Command1");
constexpr Handle<Label> HandNotice = handleOf<Label>(Layout, "handNotice");
constexpr Handle<Label> ScaleLabel = handleOf<Label>(Layout, "Label1");
constexpr Handle<Label> TonicLabel = handleOf<Label>(Layout, "Label2");
constexpr Handle<Line> Line1 = handleOf<Line>(Layout, "Line1");

} // namespace

// The factory is called once, here, and an empty one throws. The preferences must not be null:
// they are dereferenced below and again at every view().
ScaleViewer::ScaleViewer(const sound::PhrasePlayerFactory& makePlayer,
                         std::shared_ptr<preferences::Preferences> preferences)
    : Form(Window, Menus)
    , player_(makePlayer())
    , preferences_(std::move(preferences)) {
    // Everything after this indexes controls_, so the layout has to be built first.
    controls_ = buildLayout(*this, Layout);
    preferences::addLeftHandedItem(*this, ViewMenu, *preferences_);
    // A change of handedness while the window is open redraws the picture at once, through face().
    connect(preferences_.get(), &preferences::Preferences::handednessChanged, this,
            &ScaleViewer::face);
    // The notice under a right-handed picture shown in place of a left-handed one: on view, and
    // read, only while it says something.
    controls_[HandNotice].setAccessibleName(tr("Left-handed picture"));
    controls_[HandNotice].setVisible(false);
    controls_[Combo1].setItems(text::toQStringList(Scales, &ScaleRow::name));
    controls_[Combo2].setItems(text::toQStringList(Tonics));
    connect(&controls_[Command1], &QPushButton::clicked, this, &ScaleViewer::viewStep);

    // The picture takes the focus like a button, so the space bar plays it; it draws no mark. Its
    // tip says so while a picture shows.
    PictureBox& picture = controls_[Minorx];
    picture.setFocusPolicy(Qt::StrongFocus);
    connect(&picture, &Container::clicked, this, &ScaleViewer::playShown);

    // What a screen reader finds; nothing of it is seen. The picture tells the scale it shows.
    setAccessibleDescription(tr("Scale viewer"));
    picture.setAccessibleName(tr("Scale picture"));
    // Holds until the first view(), which replaces it on success and on failure alike.
    picture.setAccessibleDescription(tr("No scale on view"));
    labelFor(controls_[Combo1], controls_[ScaleLabel]);
    labelFor(controls_[Combo2], controls_[TonicLabel]);
    controls_[Line1].setAccessibleName(tr("Divider"));
}

ScaleViewer::~ScaleViewer() = default;

void ScaleViewer::viewStep() {
    const std::string scale = controls_[Combo1].text().toStdString();
    const std::string tonic = controls_[Combo2].text().toStdString();
    // The pickers give text, which need not name a scale or a tonic. This test guards the two
    // unchecked dereferences below; when it fails, the click leaves the picture and shown_ as they
    // were.
    if (pictureFileFor(scale, tonic))
        view(*scaleIndex(scale), *tonicIndex(tonic));
}

// Loads the picture for the current handedness, then sets every text that depends on the outcome,
// so nothing from an earlier picture lingers.
void ScaleViewer::view(std::size_t scale, std::size_t tonic) {
    const std::string file = pictureFileName(scale, tonic);
    const Handedness hand = preferences_->handedness();
    QString name = QString::fromStdString(pictureFacing(file, hand));
    PictureLoad load = loadPicture(name);
    QString notice;
    // Only a missing file falls back to the right-handed picture; one that is there but fails to
    // load is reported under its own name. From here on name is the right-handed file, so if that
    // fails too, the message below names it and not the left-handed one.
    if (load.missing && hand == Handedness::Left) {
        name = QString::fromStdString(file);
        load = loadPicture(name);
        notice =
            tr("No left-handed %1 in this folder: the right-handed picture is shown.").arg(name);
    }
    PictureBox& box = controls_[Minorx];
    if (load.ok()) {
        box.setPicture(load.picture);
        // Set before the description below, which reads the indices back from shown_.
        shown_ = Shown{scale, tonic};
        box.setToolTip(tr("Click to hear the scale up an octave and down (Space plays it again)"));
        box.setAccessibleDescription(
            QString::fromStdString(content::scaleInWords(shown_->scale, shown_->tonic)));
    } else {
        box.setNotice(tr("Cannot show %1: %2").arg(name, load.reason));
        // With no picture on view a click must play nothing, and playShown() tells that from
        // shown_ alone.
        shown_.reset();
        box.setToolTip({});
        // The fallback may have written that the right-handed picture is shown; since it failed as
        // well, that line must not appear.
        notice.clear();
        box.setAccessibleDescription(box.notice());
    }
    controls_[HandNotice].setCaption(notice);
    controls_[HandNotice].setAccessibleDescription(notice);
    // An empty notice hides the label, so a successful left-handed load also removes the line left
    // by an earlier fallback.
    controls_[HandNotice].setVisible(!notice.isEmpty());
}

// The indices go to view() by value, so its reset of shown_ after a failed load cannot disturb
// them.
void ScaleViewer::face() {
    if (shown_)
        view(shown_->scale, shown_->tonic);
}

void ScaleViewer::playShown() {
    if (shown_)
        player_->play({audio::Phrase::Kind::Run, scaleRun(shown_->scale, shown_->tonic)});
}

} // namespace plektaro::screens
