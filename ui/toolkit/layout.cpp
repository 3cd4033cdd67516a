#include "layout.h"

#include "windows.h"

#include <QHash>

namespace plektaro::toolkit {

namespace {

void applyLabel(Label& label, const ControlRow& row) {
    label.setCaption(text::toQString(row.caption));
    label.setForeColour(row.style.fore);
    label.setBackColour(row.style.back);
    label.setOpaque(!row.style.transparent);
    label.setAlignment(row.style.align);
    label.setBorder(row.style.border);
    label.setFont(row.style.font);
}

template <class W> W* placed(W* widget, const ControlRow& row) {
    widget->setObjectName(text::toQString(row.name));
    widget->setPlace({row.a, row.b, row.c, row.d});
    return widget;
}

} // namespace

void Controls::failWrongType(std::size_t row) const {
    qFatal("layout: the control of row %zu (%s) is not of the kind its handle names", row,
           qPrintable(made_.at(row)->objectName()));
}

Controls buildLayout(Form& form, std::span<const ControlRow> rows) {
    QHash<QString, Container*> containers{
        {QString(), &form.client()}
    };
    QHash<Container*, QList<QWidget*>> childWindows;
    std::vector<QObject*> made;
    made.reserve(rows.size());

    for (const ControlRow& row : rows) {
        Container* parent = containers.value(text::toQString(row.container));
        if (!parent)
            qFatal("layout: the container of %s must come before it",
                   qPrintable(text::toQString(row.name)));
        const QString name = text::toQString(row.name);
        const TwipsRect place{row.a, row.b, row.c, row.d};
        QWidget* window = nullptr;

        switch (row.kind) {
        case Kind::Label: {
            auto* label = new Label(*parent, name);
            label->setPlace(place);
            applyLabel(*label, row);
            made.push_back(label);
            break;
        }
        case Kind::Line: {
            auto* line = new Line(*parent, name);
            line->setEnds({row.a, row.b, row.c, row.d});
            line->setColour(row.style.fore);
            line->setWidthPixels(row.style.lineWidth);
            line->setInvert(row.style.invert);
            made.push_back(line);
            break;
        }
        case Kind::Shape: {
            auto* shape = new Shape(*parent, name);
            shape->setPlace(place);
            shape->setFillColour(row.style.back);
            made.push_back(shape);
            break;
        }
        case Kind::Image: {
            auto* image = new Image(*parent, name);
            image->setPlace(place);
            image->setBorder(row.style.border);
            made.push_back(image);
            break;
        }
        case Kind::Frame: {
            auto* frame = placed(new Frame(parent), row);
            frame->setCaption(text::toQString(row.caption));
            frame->setForeColour(row.style.fore);
            frame->setBackColour(row.style.back);
            frame->setFont(row.style.font);
            containers.insert(name, frame);
            window = frame;
            break;
        }
        case Kind::PictureBox: {
            auto* box = placed(new PictureBox(parent), row);
            box->setBackColour(row.style.back);
            containers.insert(name, box);
            window = box;
            break;
        }
        case Kind::ComboBox: {
            auto* combo = placed(new ComboBox(parent), row);
            combo->setFont(toQFont(row.style.font));
            combo->setText(text::toQString(row.caption));
            window = combo;
            break;
        }
        case Kind::CheckBox: {
            auto* check = placed(new CheckBox(parent), row);
            check->setText(text::toQString(row.caption));
            check->setFont(toQFont(row.style.font));
            check->setBackColour(row.style.back);
            window = check;
            break;
        }
        case Kind::CommandButton: {
            auto* button = placed(new CommandButton(parent), row);
            button->setText(text::toQString(row.caption));
            button->setFont(toQFont(row.style.font));
            window = button;
            break;
        }
        }
        if (window) {
            childWindows[parent].append(window);
            made.push_back(window);
        }
    }
    for (auto it = childWindows.begin(); it != childWindows.end(); ++it)
        it.key()->stackChildWindows(it.value());
    return Controls(std::move(made));
}

} // namespace plektaro::toolkit
