#include <plektaro/ui/toolkit/layout.h>

#include <plektaro/ui/toolkit/windows.h>

#include <QHash>

#include <type_traits>

namespace plektaro::toolkit {

namespace {

// How each kind takes the rest of its row, once it is made and placed.
void apply(Label& label, const ControlRow& row) {
    label.setCaption(text::toQString(row.caption));
    label.setForeColour(row.style.fore);
    label.setBackColour(row.style.back);
    label.setOpaque(!row.style.transparent);
    label.setAlignment(row.style.align);
    label.setBorder(row.style.border);
    label.setFont(row.style.font);
}
void apply(Line& line, const ControlRow& row) {
    line.setEnds({row.a, row.b, row.c, row.d});
    line.setColour(row.style.fore);
    line.setWidthPixels(row.style.lineWidth);
    line.setInvert(row.style.invert);
}
void apply(Shape& shape, const ControlRow& row) {
    shape.setFillColour(row.style.back);
}
void apply(Image& image, const ControlRow& row) {
    image.setBorder(row.style.border);
}
void apply(Frame& frame, const ControlRow& row) {
    frame.setCaption(text::toQString(row.caption));
    frame.setForeColour(row.style.fore);
    frame.setBackColour(row.style.back);
    frame.setFont(row.style.font);
}
void apply(PictureBox& box, const ControlRow& row) {
    box.setBackColour(row.style.back);
}
// A combo box, check box or command button: its text and font (and a check box's background).
template <class Button> void apply(Button& button, const ControlRow& row) {
    button.setText(text::toQString(row.caption));
    button.setFont(toQFont(row.style.font));
    if constexpr (std::is_same_v<Button, CheckBox>)
        button.setBackColour(row.style.back);
}

// A control of type T in `parent`, named, placed and styled by `row`. A drawn element belongs
// to its container; a child window is the container's child widget. A line is placed by its ends.
template <class T> T* make(Container& parent, const ControlRow& row) {
    T* control;
    if constexpr (std::is_base_of_v<Element, T>) {
        control = new T(parent, text::toQString(row.name));
    } else {
        control = new T(&parent);
        control->setObjectName(text::toQString(row.name));
    }
    if constexpr (!std::is_same_v<T, Line>)
        control->setPlace({row.a, row.b, row.c, row.d});
    apply(*control, row);
    return control;
}

// The control of the kind `row` names: the one type of Ts whose KindOf is the row's kind.
template <class... Ts> QObject* makeOfKind(Container& parent, const ControlRow& row) {
    QObject* made = nullptr;
    ((KindOf<Ts> == row.kind && (made = make<Ts>(parent, row))) || ...);
    return made;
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
        QObject* control = makeOfKind<Label, Line, Shape, Image, Frame, PictureBox, ComboBox,
                                      CheckBox, CommandButton>(*parent, row);
        if (!control)
            qFatal("layout: %s is of no kind the toolkit makes",
                   qPrintable(text::toQString(row.name)));
        if (auto* container = qobject_cast<Container*>(control))
            containers.insert(control->objectName(), container);
        if (auto* window = qobject_cast<QWidget*>(control))
            childWindows[parent].append(window);
        made.push_back(control);
    }
    for (auto it = childWindows.begin(); it != childWindows.end(); ++it)
        it.key()->stackChildWindows(it.value());
    form.layoutControls_.insert(form.layoutControls_.end(), made.begin(), made.end());
    return Controls(std::move(made));
}

} // namespace plektaro::toolkit
