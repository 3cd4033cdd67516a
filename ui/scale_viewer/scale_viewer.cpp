/*
 * Shows the picture for a chosen scale and tonic and plays that scale on request. viewStep turns
 * the pickers' text into indices; view loads the picture, records the pair in shown_ and updates
 * the tip and accessible texts. playShown and face work from shown_ and not from the pickers, so
 * both do nothing while no picture is on view.
 */
#include <plektaro/ui/scale_viewer/scale_viewer.h>

#include <plektaro/core/scale_catalogue.h>
#include <plektaro/tools/content/scale_model.h>
#include <plektaro/ui/scale_viewer/picture_loader.h>
#include <plektaro/ui/scale_viewer/scale_viewer_layout.h>
#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/accessibility.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/layout.h>
#include <plektaro/ui/toolkit/windows.h>

#include <string>
#include <utility>

namespace plektaro::screens {

using namespace toolkit;
using namespace scale_viewer;

ScaleViewer::ScaleViewer(const sound::PhrasePlayerFactory& makePlayer,
                         std::shared_ptr<preferences::Preferences> preferences)
    : Form(Window, Menus)
    , player_(makePlayer())
    , preferences_(std::move(preferences)) {
    controls_ = buildLayout(*this, Layout);
    // The parameter was moved from above, so the member is used from here on; it must not be null.
    // Form has to have built the menus already, as addLeftHandedItem ends the program when it
    // cannot find ViewMenu. The callback drops its argument because view reads the stored choice.
    preferences::addLeftHandedItem(*this, ViewMenu, *preferences_, [this](Handedness) { face(); });
    // The notice under a right-handed picture shown in place of a left-handed one: on view, and
    // read, only while it says something.
    controls_[HandNoticeHandle].setAccessibleName(tr("Left-handed picture"));
    controls_[HandNoticeHandle].setVisible(false);
    controls_[ScalePickerHandle].setItems(text::toQStringList(Scales, &ScaleRow::name));
    controls_[TonicPickerHandle].setItems(text::toQStringList(Tonics));
    connect(&controls_[ViewButtonHandle], &QPushButton::clicked, this, &ScaleViewer::viewStep);

    // The picture takes the focus like a button, so the space bar plays it; it draws no mark. Its
    // tip says so while a picture shows.
    PictureBox& picture = controls_[PictureHandle];
    picture.setFocusPolicy(Qt::StrongFocus);
    connect(&picture, &Container::clicked, this, &ScaleViewer::playShown);

    // What a screen reader finds; nothing of it is seen. The picture tells the scale it shows.
    setAccessibleDescription(tr("Scale viewer"));
    picture.setAccessibleName(tr("Scale picture"));
    picture.setAccessibleDescription(tr("No scale on view"));
    labelFor(controls_[ScalePickerHandle], controls_[ScaleCaptionHandle]);
    labelFor(controls_[TonicPickerHandle], controls_[TonicCaptionHandle]);
    controls_[DividerHandle].setAccessibleName(tr("Divider"));
}

ScaleViewer::~ScaleViewer() = default;

void ScaleViewer::viewStep() {
    const std::string scale = controls_[ScalePickerHandle].text().toStdString();
    const std::string tonic = controls_[TonicPickerHandle].text().toStdString();
    // A pair without a picture file leaves the window as it is. The check has to come first
    // because both indices are dereferenced without a test of their own.
    if (pictureFileFor(scale, tonic))
        view(*scaleIndex(scale), *tonicIndex(tonic));
}

void ScaleViewer::view(std::size_t scale, std::size_t tonic) {
    const std::string file = pictureFileName(scale, tonic);
    const Handedness hand = preferences_->handedness();
    QString name = QString::fromStdString(pictureFacing(file, hand));
    PictureLoad load = loadPicture(name);
    QString notice;
    // Only an absent left-handed file leads to the right-handed one; a left-handed file that is
    // there but cannot be shown is reported under its own name.
    if (load.missing && hand == Handedness::Left) {
        name = QString::fromStdString(file);
        load = loadPicture(name);
        notice =
            tr("No left-handed %1 in this folder: the right-handed picture is shown.").arg(name);
    }
    PictureBox& box = controls_[PictureHandle];
    if (load.ok()) {
        box.setPicture(load.picture);
        shown_ = Shown{scale, tonic};
        box.setToolTip(tr("Click to hear the scale up an octave and down (Space plays it again)"));
        box.setAccessibleDescription(
            QString::fromStdString(content::scaleInWords(shown_->scale, shown_->tonic)));
    } else {
        box.setNotice(tr("Cannot show %1: %2").arg(name, load.reason));
        // With nothing recorded, a click plays nothing and a change of hand does not retry the
        // load, until a later view succeeds.
        shown_.reset();
        box.setToolTip({});
        // The right-handed file may have failed as well, and then the notice would speak of a
        // picture that is not shown.
        notice.clear();
        box.setAccessibleDescription(box.notice());
    }
    controls_[HandNoticeHandle].setCaption(notice);
    controls_[HandNoticeHandle].setAccessibleDescription(notice);
    controls_[HandNoticeHandle].setVisible(!notice.isEmpty());
}

void ScaleViewer::face() {
    // view takes its indices by value, so it can overwrite or reset shown_ while it works on the
    // pair passed from it.
    if (shown_)
        view(shown_->scale, shown_->tonic);
}

void ScaleViewer::playShown() {
    if (shown_)
        player_->play({audio::Phrase::Kind::Run, scaleRun(shown_->scale, shown_->tonic)});
}

} // namespace plektaro::screens
