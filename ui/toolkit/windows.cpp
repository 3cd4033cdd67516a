#include <plektaro/ui/toolkit/windows.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>

namespace plektaro::toolkit {

namespace {
constexpr int FrameCaptionIndent = 8; // pixels from the frame's left edge to its caption
constexpr int CaptionPadding = 2;
} // namespace

Frame::Frame(QWidget* parent)
    : Container(parent) {}

void Frame::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Frame::setForeColour(ColourValue colour) {
    foreColour_ = colour;
    update();
}

void Frame::setFont(const FontSpec& font) {
    captionFont_ = toQFont(font);
    update();
}

void Frame::paintContent(QPainter& painter) {
    const QFontMetrics metrics(captionFont_);
    const int lineY = metrics.height() / 2;
    const QRect border = rect().adjusted(0, lineY, -1, -1);
    const QPalette p = QApplication::palette();
    painter.setPen(p.color(QPalette::Mid));
    painter.drawRect(border.adjusted(0, 0, -1, -1));
    painter.setPen(p.color(QPalette::Light));
    painter.drawRect(border.adjusted(1, 1, 0, 0));
    if (caption_.isEmpty())
        return;
    QString shown = caption_;
    shown.remove(QLatin1Char('&'));
    const QRect text(FrameCaptionIndent, 0, metrics.horizontalAdvance(shown) + 2 * CaptionPadding,
                     metrics.height());
    painter.fillRect(text, toQColor(backColour(), p));
    painter.setFont(captionFont_);
    painter.setPen(toQColor(foreColour_, p));
    painter.drawText(text, Qt::AlignCenter, shown);
}

PictureBox::PictureBox(QWidget* parent)
    : Container(parent) {}

void PictureBox::setPicture(const QImage& picture) {
    picture_ = picture;
    notice_.clear();
    update();
}

void PictureBox::setNotice(const QString& notice) {
    picture_ = QImage();
    notice_ = notice;
    update();
}

void PictureBox::paintContent(QPainter& painter) {
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
    if (!notice_.isEmpty()) {
        painter.setPen(QApplication::palette().color(QPalette::Text));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         notice_);
    }
}

ComboBox::ComboBox(QWidget* parent)
    : Placed<QComboBox>(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // no completion: the field holds exactly what was typed
    setMaxVisibleItems(16);
    lineEdit()->installEventFilter(this);
    // When the field loses the keyboard holding a list item's exact text, QComboBox chooses
    // that item and raises the choice event. Typing never chooses, so the field's end of
    // editing goes to nobody here.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
}

void ComboBox::setItems(const QStringList& items) {
    const QString shown = text();
    clear();
    addItems(items);
    setCurrentIndex(-1);
    setEditText(shown);
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true; // Enter would choose a matching item; typing never chooses
    }
    return Placed<QComboBox>::eventFilter(watched, event);
}

CheckBox::CheckBox(QWidget* parent)
    : Placed<QCheckBox>(parent) {}

void CheckBox::setBackColour(ColourValue colour) {
    // A check box fills its background from the Button role, not Window.
    QPalette p = palette();
    p.setColor(backgroundRole(), toQColor(colour));
    setPalette(p);
    setAutoFillBackground(true);
}

Timer::Timer(QObject* parent)
    : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    if (milliseconds > 0)
        timer_.start(milliseconds);
    else
        timer_.stop();
}

void showMessage(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace plektaro::toolkit
