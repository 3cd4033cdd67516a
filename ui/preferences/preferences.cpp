/*
 * Keeps the left- or right-handed choice, in memory and optionally in an INI file, and offers it
 * as a menu item. A click on the item goes through setHandedness, which stores the choice, writes
 * it out and then emits handednessChanged. That signal comes back to each connected item and runs
 * its screen's face callback, so screens sharing one Preferences stay in step.
 */
#include <plektaro/ui/preferences/preferences.h>

#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/form.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace plektaro::preferences {

namespace {
const QString LeftHandedKey = QStringLiteral("View/leftHanded");

QString describe(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        return QStringLiteral("the file or its folder cannot be written");
    case QSettings::FormatError:
        return QStringLiteral("the file is not a settings file");
    }
    return QStringLiteral("unknown error");
}
} // namespace

Preferences::Preferences() = default;

// A failed read leaves handedness_ at its Right default; a missing key reads as false, which means
// Right too.
Preferences::Preferences(const QString& file)
    : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {
    if (settings_->status() != QSettings::NoError)
        std::fprintf(stderr, "plektaro: settings %s not read (%s); the defaults hold\n",
                     qPrintable(file), qPrintable(describe(settings_->status())));
    else if (settings_->value(LeftHandedKey, false).toBool())
        handedness_ = Handedness::Left;
}

// Defined here, where QSettings is a complete type, because the unique_ptr has to delete it and
// the header only forward-declares it.
Preferences::~Preferences() = default;

void Preferences::setHandedness(Handedness hand) {
    if (hand == handedness_)
        return;
    // Stored before the signal goes out, since a slot may read handedness() instead of its
    // argument, as ScaleViewer::view does.
    handedness_ = hand;
    if (settings_) {
        settings_->setValue(LeftHandedKey, hand == Handedness::Left);
        // setValue alone may leave the change in memory; sync writes it now, so a write error
        // shows in the status() check below.
        settings_->sync();
        if (settings_->status() != QSettings::NoError)
            std::fprintf(stderr, "plektaro: the Left-handed choice is not kept in %s (%s)\n",
                         qPrintable(settings_->fileName()),
                         qPrintable(describe(settings_->status())));
    }
    emit handednessChanged(hand);
}

QString settingsFile() {
    // Qt reads XDG_CONFIG_HOME and falls back to ~/.config, as the XDG rules say.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("plektaro/plektaro.conf"));
}

QAction* addLeftHandedItem(toolkit::Form& form, std::string_view menu, Preferences& preferences,
                           std::function<void(Handedness)> face) {
    QMenu* into = form.findChild<QMenu*>(text::toQString(menu));
    if (!into)
        qFatal("%s has no menu %.*s", qPrintable(form.objectName()), int(menu.size()), menu.data());
    into->addSeparator();
    QAction* item = into->addAction(QObject::tr("&Left-handed"));
    item->setObjectName(text::toQString(LeftHandedItem));
    item->setCheckable(true);
    item->setChecked(preferences.handedness() == Handedness::Left);
    // triggered comes only from the user; setChecked below does not raise it again.
    QObject::connect(item, &QAction::triggered, &preferences, [&preferences](bool checked) {
        preferences.setHandedness(checked ? Handedness::Left : Handedness::Right);
    });
    // This also ticks the item when the choice was changed on another screen. The item is the
    // context object, so the connection ends with it.
    QObject::connect(&preferences, &Preferences::handednessChanged, item,
                     [item](Handedness hand) { item->setChecked(hand == Handedness::Left); });
    QObject::connect(&preferences, &Preferences::handednessChanged, &form, std::move(face));
    return item;
}

} // namespace plektaro::preferences
