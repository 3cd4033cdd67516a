#include <plektaro/ui/tuner/tuner.h>

#include <plektaro/ui/tuner/pitch_display.h>

#include <plektaro/core/screens.h>
#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>
#include <array>
#include <utility>

namespace plektaro::screens {

using namespace toolkit;

namespace {
constexpr FormSpec Window{
    nameOf(ScreenId::Tuner), {1140, 1785, 9390, 5175},
     false
};

constexpr Style Panel{.fore = White, .back = Black};
constexpr TwipsRect PanelPlace{2400, 120, 4455, 2895};

constexpr const TuningPanel& panelOf(TuningId tuning) {
    for (const TuningPanel& p : TuningPanels)
        if (p.tuning == tuning)
            return p;
    throw std::out_of_range("no panel of that tuning");
}

constexpr ControlRow panelRow(const TuningPanel& panel) {
    const TwipsRect& r = PanelPlace;
    return {panel.frame, Kind::Frame, {},       r.left,
            r.top,       r.width,     r.height, rowOf(panel.tuning).panelCaption,
            Panel};
}

// Stored order is stacking order: the first row lies in front. The three panels share one
// rectangle, Standard in front, then DADGAD, then Drop D; each holds its six string pictures.
constexpr std::array<TuningId, TuningCount> StackingOrder{TuningId::Standard, TuningId::DADGAD,
                                                          TuningId::DropD};
constexpr std::array<ControlRow, TuningCount*(1 + StringCount) + 1> Layout = [] {
    std::array<ControlRow, TuningCount*(1 + StringCount) + 1> rows{};
    std::size_t n = 0;
    for (TuningId tuning : StackingOrder) {
        const TuningPanel& panel = panelOf(tuning);
        rows[n++] = panelRow(panel);
        for (const StringPicture& picture : StringPictures) {
            if (picture.frame != panel.frame)
                continue;
            const StringStrip& strip = stripOf(picture.string);
            rows[n++] = {picture.image, Kind::Image, panel.frame, StringLeft,
                         strip.restTop, strip.width, strip.height};
        }
    }
    rows[n++] = {"Line1", Kind::Line, {}, 840, 3240, 8640, 3240, {}, {.invert = true}};
    if (n != rows.size())
        throw "every panel holds six pictures";
    return rows;
}();

// clang-format off
constexpr std::array<MenuRow, 7> Menus{{
    {"mnufilee",   "&File",    "btm",       "&Back to Main"},
    {"mnufilee",   "&File",    "exndite",   "E&xit"},
    {"mnuvoo",     "&View",    "mnuChords", "&Chords"},
    {"mnuvoo",     "&View",    "scales",    "&Scales"},
    {"mnutunings", "&Tunings", "std",       "&Standard", true},
    {"mnutunings", "&Tunings", "dd",        "&Drop D",   true},
    {"mnutunings", "&Tunings", "dadgad",    "DAD&GAD",   true},
}};
// clang-format on

constexpr std::string_view ViewMenu = "mnuvoo";

constexpr Handle<Frame> Frame1 = handleOf<Frame>(Layout, "Frame1");
constexpr Handle<Frame> Frame2 = handleOf<Frame>(Layout, "Frame2");
constexpr Handle<Frame> frame3 = handleOf<Frame>(Layout, "frame3");
constexpr Handle<Line> Line1 = handleOf<Line>(Layout, "Line1");
// The Tunings items, by their menu rows ("std" with a mark, to keep clear of the namespace).
constexpr std::size_t std_ = menuItemRow(Menus, "std");
constexpr std::size_t dd = menuItemRow(Menus, "dd");
constexpr std::size_t dadgad = menuItemRow(Menus, "dadgad");

// Each string picture's image and the frame that holds it, in the order of StringPictures.
constexpr auto PictureImages = handlesOf<Image>(Layout, StringPictures, &StringPicture::image);
constexpr auto PictureFrames = handlesOf<Frame>(Layout, StringPictures, &StringPicture::frame);

// Each panel's frame, in the order of TuningPanels, which is stacking order.
constexpr auto PanelFrames = handlesOf<Frame>(Layout, TuningPanels, &TuningPanel::frame);
static_assert(PanelFrames[0].row < PanelFrames[1].row && PanelFrames[1].row < PanelFrames[2].row,
              "TuningPanels lists the panels in stacking order");

// Choosing a tuning: each Tunings item shows and hides the panels and sets the check marks, in
// this order.
enum class Do { Show, Hide, Check, Uncheck };
struct Step {
    Do what;
    Handle<Frame> panel; // for Show and Hide
    std::size_t item;    // a Tunings item's menu row, for Check and Uncheck
};
constexpr Step show(Handle<Frame> frame) {
    return {Do::Show, frame, 0};
}
constexpr Step hide(Handle<Frame> frame) {
    return {Do::Hide, frame, 0};
}
constexpr Step check(std::size_t item) {
    return {Do::Check, {}, item};
}
constexpr Step uncheck(std::size_t item) {
    return {Do::Uncheck, {}, item};
}
struct TuningChoice {
    std::size_t item;
    std::array<Step, 6> steps;
};

// clang-format off
constexpr std::array<TuningChoice, TuningCount> TuningChoices{{
    {std_,   {{show(Frame1), hide(Frame2), hide(frame3),  check(std_),   uncheck(dd),  uncheck(dadgad)}}},
    {dd,     {{show(Frame2), hide(Frame1), hide(frame3),  uncheck(std_), check(dd),    uncheck(dadgad)}}},
    {dadgad, {{uncheck(std_), uncheck(dd), check(dadgad), hide(Frame1),  hide(Frame2), show(frame3)}}},
}};
// clang-format on

constexpr std::string_view menuCaptionOf(std::string_view item) {
    return Menus[menuItemRow(Menus, item)].itemCaption;
}

// Every panel carries its tuning's caption in the menu.
static_assert(std::ranges::all_of(TuningPanels, [](const TuningPanel& p) {
    return menuCaptionOf(p.menuItem) == rowOf(p.tuning).menuCaption;
}));

// After any choice exactly its own panel is shown and exactly its own item checked: each panel
// and each item is set once, to shown or checked only for the chosen tuning.
static_assert(std::ranges::all_of(TuningChoices, [](const TuningChoice& c) {
    for (std::size_t i = 0; i < TuningPanels.size(); ++i) {
        const std::size_t item = menuItemRow(Menus, TuningPanels[i].menuItem);
        const bool chosen = item == c.item;
        int frameSteps = 0;
        int itemSteps = 0;
        for (const Step& s : c.steps) {
            const bool onFrame = s.what == Do::Show || s.what == Do::Hide;
            if (onFrame && s.panel.row == PanelFrames[i].row &&
                s.what == (chosen ? Do::Show : Do::Hide))
                ++frameSteps;
            if (!onFrame && s.item == item && s.what == (chosen ? Do::Check : Do::Uncheck))
                ++itemSteps;
        }
        if (frameSteps != 1 || itemSteps != 1)
            return false;
    }
    return true;
}));

// The listening items, below the tunings and a separator: names and captions.
constexpr std::string_view ListenItem = "listen";
constexpr std::string_view ListenCaption = "&Listen";
constexpr std::string_view TickItem = "tick";
constexpr std::string_view TickCaption = "In-tune &Tick";
constexpr std::string_view InputMenu = "input";
constexpr std::string_view InputCaption = "&Input";

// The pitch display, in the black area right of the tuning panels: from the panels' top to their
// bottom, above the divider and clear of the sponsor panels, which begin below it.
constexpr TwipsRect DisplayPlace{6975, 120, 2280, 2895};
static_assert(DisplayPlace.left > PanelPlace.left + PanelPlace.width);
static_assert(DisplayPlace.left + DisplayPlace.width <= Window.client.width);
static_assert(DisplayPlace.top + DisplayPlace.height < 3240, "above the divider");

// How long the detector may go on hearing a string sound after its last sample: the record
// stream's latency, the last analysis and the detector's hold.
constexpr int OwnSoundRingsOnMs =
    100 + int(1000 * (audio::PitchDetector::AnalysisSeconds + audio::PitchDetector::HoldSeconds));

QImage stringStrip(StringIndex string, Handedness hand) {
    const QImage strip(QStringLiteral(":/art/strings/string%1.bmp").arg(string));
    return hand == Handedness::Left ? strip.mirrored(true, false) : strip;
}

} // namespace

Tuner::Tuner(const sound::SoundPlayerFactory& makePlayer,
             std::shared_ptr<preferences::Preferences> preferences,
             std::unique_ptr<sound::SoundPlayer> tick)
    : Form(Window, Menus)
    , preferences_(std::move(preferences))
    , tick_(std::move(tick))
    , input_([this](const audio::SoundInput::Reading& reading) {
        // On the sound library's thread: hand on and return.
        const std::uint32_t generation = generation_.load();
        QMetaObject::invokeMethod(
            this, [this, reading, generation] { heard(reading, generation); },
            Qt::QueuedConnection);
    }) {
    controls_ = buildLayout(*this, Layout);
    preferences::addLeftHandedItem(*this, ViewMenu, *preferences_);
    connect(preferences_.get(), &preferences::Preferences::handednessChanged, this, &Tuner::face);
    menuItems()[std_]->setChecked(true);
    for (std::size_t choice = 0; choice < TuningChoices.size(); ++choice)
        connect(menuItems()[TuningChoices[choice].item], &QAction::triggered, this,
                [this, choice] { choose(choice); });

    face(preferences_->handedness());
    for (std::size_t i = 0; i < StringPictures.size(); ++i) {
        const StringPicture& picture = StringPictures[i];
        Image& image = controls_[PictureImages[i]];
        connect(&image, &Element::clicked, this, [this, i] { play(i); });
        const StringSoundRow& sound = rowOf(soundFor(tuningOf(picture.frame), picture.string));
        const QString string = tr("String %1, %2%3")
                                   .arg(picture.string)
                                   .arg(text::toQString(sound.note))
                                   .arg(sound.octave);
        image.setToolTip(tr("%1: click or press %2 to hear it").arg(string).arg(picture.string));
        image.setAccessibleName(string);
    }
    setAccessibleDescription(tr("Tuner"));
    controls_[Line1].setAccessibleName(tr("Divider"));
    // A window shortcut, so the keys work whatever has the focus in the window.
    for (StringIndex string = FirstString; string <= LastString; ++string) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_0 + string), this);
        connect(key, &QShortcut::activated, this, [this, string] { playString(string); });
    }

    // The players are no windows: nothing of them is ever seen.
    for (const StringSoundRow& sound : StringSounds)
        players_[indexOf(sound.sound)] = makePlayer(text::toQString(sound.file));

    display_ = new PitchDisplay(&client());
    display_->setPlace(DisplayPlace);
    display_->hide();
    ownSound_.setSingleShot(true);
    connect(&ownSound_, &QTimer::timeout, this, &Tuner::present);
    addListeningItems();
}

Tuner::~Tuner() {
    // Before the members a reading reaches go.
    ++generation_;
    input_.stop();
}

void Tuner::face(Handedness hand) {
    std::array<QImage, StringCount> strips;
    for (StringIndex string = FirstString; string <= LastString; ++string)
        strips[slotOf(string)] = stringStrip(string, hand);
    for (std::size_t i = 0; i < StringPictures.size(); ++i)
        controls_[PictureImages[i]].setPicture(strips[slotOf(StringPictures[i].string)]);
}

void Tuner::addListeningItems() {
    auto* tunings = menuBar()->findChild<QMenu*>(QStringLiteral("mnutunings"));
    tunings->addSeparator();
    listen_ = tunings->addAction(text::toQString(ListenCaption));
    listen_->setObjectName(text::toQString(ListenItem));
    listen_->setCheckable(true);
    inTuneTick_ = tunings->addAction(text::toQString(TickCaption));
    inTuneTick_->setObjectName(text::toQString(TickItem));
    inTuneTick_->setCheckable(true);
    inputMenu_ = tunings->addMenu(text::toQString(InputCaption));
    inputMenu_->setObjectName(text::toQString(InputMenu));
    inputMenu_->menuAction()->setObjectName(text::toQString(InputMenu));
    for (QAction* item : {listen_, inTuneTick_, inputMenu_->menuAction()})
        item->setShortcuts({});
    // The chosen source's name, empty for the server's default, is kept by the Input menu.
    inputMenu_->menuAction()->setData(QString());
    connect(listen_, &QAction::toggled, this, [this] { followListen(isVisible()); });
    // Filled as it opens (not before: asking the server takes a moment), so that a source
    // plugged in since is there.
    connect(inputMenu_, &QMenu::aboutToShow, this, &Tuner::fillInputMenu);
}

void Tuner::fillInputMenu() {
    qDeleteAll(inputMenu_->actions());
    qDeleteAll(inputMenu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    const QString chosen = inputMenu_->menuAction()->data().toString();
    auto* group = new QActionGroup(inputMenu_);
    const std::vector<audio::SoundInput::Source> sources = audio::SoundInput::sources();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const QString name = text::toQString(sources[i].name);
        // The first is the server's default; chosen as such, it follows the server's choice.
        const QString choice = i == 0 ? QString() : name;
        QAction* item = inputMenu_->addAction(text::toQString(sources[i].description));
        item->setObjectName(name);
        item->setCheckable(true);
        item->setChecked(choice == chosen || (i == 0 && name == chosen));
        item->setShortcuts({});
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, choice] { listenTo(choice); });
    }
    if (sources.empty())
        inputMenu_->addAction(tr("No source found"))->setEnabled(false);
}

void Tuner::listenTo(const QString& source) {
    inputMenu_->menuAction()->setData(source);
    if (started_)
        startListening();
}

void Tuner::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    followListen(true);
}

void Tuner::hideEvent(QHideEvent* event) {
    Form::hideEvent(event);
    followListen(false);
}

void Tuner::followListen(bool shown) {
    display_->setVisible(listen_->isChecked());
    const bool wanted = listen_->isChecked() && shown;
    if (wanted == started_)
        return;
    if (wanted) {
        startListening();
        return;
    }
    started_ = false;
    ++generation_;
    input_.stop();
}

void Tuner::startListening() {
    started_ = true;
    ++generation_;
    last_ = {};
    lastGuitar_.reset();
    input_.start(inputMenu_->menuAction()->data().toString().toStdString());
    present();
}

void Tuner::heard(const audio::SoundInput::Reading& reading, std::uint32_t generation) {
    if (generation != generation_.load() || !started_)
        return;
    last_ = reading;
    present();
}

TuningId Tuner::tuningOnView() const {
    const std::optional<std::size_t> panel = panelInFront();
    return panel ? TuningPanels[*panel].tuning : TuningId::Standard;
}

void Tuner::present() {
    if (!started_)
        return;
    Heard shown;
    shown.tuning = tuningOnView();
    shown.ownSound = ownSound_.isActive();
    std::optional<TunerReading> reading;
    if (last_.pitch)
        reading = tunerReadingOf(last_.pitch->frequencyHz, shown.tuning);
    if (!shown.ownSound)
        lastGuitar_ = reading;
    if (last_.noInput) {
        shown.kind = Heard::Kind::NoInput;
    } else if (lastGuitar_) {
        shown.kind = Heard::Kind::Note;
        shown.reading = *lastGuitar_;
        shown.fading = shown.ownSound || !last_.pitch || last_.pitch->held;
    }
    display_->present(shown);
    tickWhenSettled(shown.kind == Heard::Kind::Note && !shown.fading && shown.reading.inTune());
}

void Tuner::tickWhenSettled(bool inTune) {
    if (!inTune) {
        inTuneFor_.invalidate();
        ticked_ = false;
        return;
    }
    if (!inTuneFor_.isValid())
        inTuneFor_.start();
    if (ticked_ || inTuneFor_.elapsed() < InTuneTickMs)
        return;
    ticked_ = true;
    if (inTuneTick_->isChecked() && tick_)
        tick_->play();
}

std::optional<std::size_t> Tuner::panelInFront() const {
    // The first shown one in stacking order.
    for (std::size_t panel = 0; panel < TuningPanels.size(); ++panel)
        if (!controls_[PanelFrames[panel]].isHidden())
            return panel;
    return std::nullopt;
}

void Tuner::playString(StringIndex string) {
    const std::optional<std::size_t> panel = panelInFront();
    if (!panel)
        return;
    for (std::size_t i = 0; i < StringPictures.size(); ++i)
        if (PictureFrames[i].row == PanelFrames[*panel].row && StringPictures[i].string == string)
            return play(i);
}

void Tuner::choose(std::size_t choice) {
    for (const Step& step : TuningChoices[choice].steps) {
        switch (step.what) {
        case Do::Show:
            controls_[step.panel].show();
            break;
        case Do::Hide:
            controls_[step.panel].hide();
            break;
        case Do::Check:
            menuItems()[step.item]->setChecked(true);
            break;
        case Do::Uncheck:
            menuItems()[step.item]->setChecked(false);
            break;
        }
    }
    // The string nearest is the tuning's.
    present();
}

void Tuner::play(std::size_t index) {
    const StringPicture& picture = StringPictures[index];
    const Twips restTop = stripOf(picture.string).restTop;
    for (const auto& player : players_)
        player->reset();
    // Nothing repaints between these writes, so the press may never be seen; every click ends
    // with the picture at its rest Top.
    Image& image = controls_[PictureImages[index]];
    for (int i = 0; i < PressWritesBeforeSound; ++i)
        image.setTop(restTop + PressDepth);
    sound::SoundPlayer& sounding = player(soundFor(tuningOf(picture.frame), picture.string));
    sounding.play();
    // What the microphone hears now is this sound, until it has rung out.
    ownSound_.start(int(1000 * sounding.seconds()) + OwnSoundRingsOnMs);
    present();
    for (int i = 0; i < PressWritesAfterSound; ++i)
        image.setTop(restTop + PressDepth);
    image.setTop(restTop);
}

} // namespace plektaro::screens
