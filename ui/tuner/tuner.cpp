/*
 * Plays reference strings on clicks and keys, and turns what the microphone hears into the states
 * the pitch display shows. A reading arrives on the sound library's thread and is queued to the
 * screen's thread, where heard() drops it if it is out of date and present() builds the display's
 * state from it. present() also runs when the tuning changes and when a reference sound starts or
 * ends. followListen() decides from the menu item and the window's visibility whether the stream
 * runs, and the generation counter rises at each start and stop.
 */
#include <plektaro/ui/tuner/tuner.h>

#include <plektaro/ui/tuner/pitch_display.h>
#include <plektaro/ui/tuner/tuner_layout.h>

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
using namespace tuner;

namespace {

// How long the detector may go on hearing a string sound after its last sample: the record
// stream's latency, the last analysis and the detector's hold.
constexpr int RecordLatencyMs = 100;
constexpr int OwnSoundRingsOnMs =
    RecordLatencyMs +
    int(1000 * (audio::PitchDetector::AnalysisSeconds + audio::PitchDetector::HoldSeconds));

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
        // The number was read on the library's thread and travels with the reading, so heard() can
        // tell whether listening was stopped or restarted while the call waited in the queue.
        // generation_ is declared before input_ and so exists before this callback can run.
        QMetaObject::invokeMethod(
            this, [this, reading, generation] { heard(reading, generation); },
            Qt::QueuedConnection);
    }) {
    controls_ = buildLayout(*this, Layout);
    preferences::addLeftHandedItem(*this, ViewMenu, *preferences_,
                                   [this](Handedness hand) { face(hand); });
    menuItems()[itemOf(tuning_)]->setChecked(true);
    for (std::size_t choice = 0; choice < TuningChoices.size(); ++choice)
        connect(menuItems()[itemOf(TuningChoices[choice].tuning)], &QAction::triggered, this,
                [this, choice] { choose(choice); });

    face(preferences_->handedness());
    for (std::size_t i = 0; i < StringPictures.size(); ++i) {
        const StringPicture& picture = StringPictures[i];
        Image& image = controls_[PictureHandles[i]];
        connect(&image, &Element::clicked, this, [this, i] { play(i); });
        const StringSoundRow& sound = rowOf(PictureSounds[i]);
        const QString string = tr("String %1, %2%3")
                                   .arg(picture.string)
                                   .arg(text::toQString(sound.note))
                                   .arg(sound.octave);
        image.setToolTip(tr("%1: click or press %2 to hear it").arg(string).arg(picture.string));
        image.setAccessibleName(string);
    }
    setAccessibleDescription(tr("Tuner"));
    controls_[DividerHandle].setAccessibleName(tr("Divider"));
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
    // A single-shot timer is no longer active when its timeout arrives, so this call of present()
    // sees the sound as over and goes back to the newest reading.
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
        controls_[PictureHandles[i]].setPicture(strips[slotOf(StringPictures[i].string)]);
}

void Tuner::addListeningItems() {
    auto* tunings = menuBar()->findChild<QMenu*>(text::toQString(TuningsMenu));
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
        // The first entry stores an empty choice, but is also checked if the stored name is the
        // one that is now the default. A stored source missing from the list leaves no item
        // checked, and the choice stands.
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
    // The display is on view whenever Listen is checked; the stream needs the window shown as
    // well. Show and hide events may repeat without a change, so nothing is restarted when the
    // wanted state is already the current one.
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
    // Raised before start(), so that the new stream's first reading already carries the new
    // number; raised later, that reading could be dropped.
    ++generation_;
    last_ = {};
    lastGuitar_.reset();
    input_.start(inputMenu_->menuAction()->data().toString().toStdString());
    present();
}

void Tuner::heard(const audio::SoundInput::Reading& reading, std::uint32_t generation) {
    // A queued reading can arrive after a stop or after a switch to another source. After a stop
    // both tests would reject it; after a switch only the generation does, since started_ is true
    // again.
    if (generation != generation_.load() || !started_)
        return;
    last_ = reading;
    present();
}

void Tuner::present() {
    if (!started_)
        return;
    Heard shown;
    shown.tuning = tuning_;
    shown.ownSound = ownSound_.isActive();
    std::optional<TunerReading> reading;
    if (last_.pitch)
        reading = tunerReadingOf(last_.pitch->frequencyHz, shown.tuning);
    // While a reference string plays, lastGuitar_ keeps its value from before the sound. Otherwise
    // it follows the newest reading, and empties when no pitch is heard.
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
    // Time is measured only when present() calls, with no timer of its own: in tune from 0 ms with
    // readings at 150, 290 and 320 ms, the tick comes at 320. Fading, a reference sound or leaving
    // the range resets the clock, and the next tick needs the full time again.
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

void Tuner::playString(StringIndex string) {
    // In drop D, string 6 is entry 11 of StringPictures: Image7 in Frame2.
    play(PicturesOf[indexOf(tuning_)][slotOf(string)]);
}

void Tuner::choose(std::size_t choice) {
    tuning_ = TuningChoices[choice].tuning;
    // Each choice sets every panel and every tuning's check mark, so the result does not depend on
    // what was shown before, and choosing the current tuning again leaves it checked.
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
    // Taken from the table, not from the picture's current place, so repeated clicks cannot add
    // up: string 3 goes from 1245 to 1285 twips and back to 1245.
    const Twips restTop = stripOf(picture.string).restTop;
    for (const auto& player : players_)
        player->reset();
    // Nothing repaints between these writes, so the press may never be seen; every click ends
    // with the picture at its rest Top.
    Image& image = controls_[PictureHandles[index]];
    for (int i = 0; i < PressWritesBeforeSound; ++i)
        image.setTop(restTop + PressDepth);
    sound::SoundPlayer& sounding = player(PictureSounds[index]);
    sounding.play();
    // What the microphone hears now is this sound, until it has rung out.
    ownSound_.start(int(1000 * sounding.seconds()) + OwnSoundRingsOnMs);
    present();
    for (int i = 0; i < PressWritesAfterSound; ++i)
        image.setTop(restTop + PressDepth);
    image.setTop(restTop);
}

} // namespace plektaro::screens
