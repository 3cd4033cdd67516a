#pragma once

#include <plektaro/ui/toolkit/container.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace plektaro::toolkit {

// A frame: a caption over an etched border; it holds and clips its own elements.
class Frame : public Container {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setForeColour(ColourValue colour);
    void setFont(const FontSpec& font);

protected:
    void paintContent(QPainter& painter) override;

private:
    QString caption_;
    ColourValue foreColour_ = ButtonTextColour;
    QFont captionFont_ = toQFont(DefaultFont);
};

// A picture box: shows its picture from the top left corner at the picture's own size, clipped
// to the box; where the picture is smaller the background shows. It may also hold elements.
class PictureBox : public Container {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);

    // A text shown in place of a picture, for a picture that could not be shown.
    QString notice() const { return notice_; }
    void setNotice(const QString& notice);

protected:
    void paintContent(QPainter& painter) override;

private:
    QImage picture_;
    QString notice_;
};

// An editable drop-down combo box with an unsorted list. Its choice event is QComboBox's
// activated(), which comes only when the user chooses a list item: typing, and pressing Enter
// after typing, change the text field alone.
class ComboBox : public Placed<QComboBox> {
public:
    explicit ComboBox(QWidget* parent);

    QString text() const { return currentText(); }
    void setText(const QString& text) { setEditText(text); }
    // Fills the list, in the given order, and keeps the text field as it was.
    void setItems(const QStringList& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CheckBox : public Placed<QCheckBox> {
public:
    explicit CheckBox(QWidget* parent);
    void setBackColour(ColourValue colour);
};

class CommandButton : public Placed<QPushButton> {
public:
    explicit CommandButton(QWidget* parent)
        : Placed<QPushButton>(parent) {}
};

// A repeating timer. Interval in milliseconds; 0 means stopped. It ticks precisely.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent);

    int interval() const { return interval_; }
    void setInterval(int milliseconds);

signals:
    void tick();

private:
    QTimer timer_;
    int interval_ = 0;
};

// A modal message box with one OK button and no icon. Returns when the user closes it.
void showMessage(QWidget* parent, const QString& caption, const QString& text);

} // namespace plektaro::toolkit
