#pragma once

namespace plektaro {

// Which way a fretboard faces. Right-handed, as the program's tables lay it out: the nut (and
// string 1, low E, on the chord diagram) at the left. Left-handed: the mirror image of that, as a
// left-handed player holds the guitar. Only places on the fretboard mirror; texts read as they
// do in either view.
enum class Handedness { Right, Left };

} // namespace plektaro
