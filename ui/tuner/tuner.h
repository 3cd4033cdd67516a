#pragma once

#include "ui/toolkit/form.h"

namespace plektaro::ui {

// The tuner: one panel of six clickable strings per tuning, and the Tunings menu.
class Tuner : public Form {
    Q_OBJECT
public:
    Tuner();
};

} // namespace plektaro::ui
