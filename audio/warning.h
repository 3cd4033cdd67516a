#pragma once

#include <string_view>

namespace plektaro::audio {

// Says `line` on standard error, whole, in one write, with its line end: the one way everything
// that sounds tells the user why a sound stays silent (the program keeps no log of its own).
// Allocates nothing, so a failing stream can be reported from the sound library's thread.
void warn(std::string_view line);

} // namespace plektaro::audio
