// Must not compile: the row named Label1 makes a label, not a line.
#include <plektaro/ui/toolkit/layout.h>

namespace plektaro::toolkit {
inline constexpr std::array<ControlRow, 1> Rows{{{"Label1", Kind::Label, "", 0, 0, 100, 100}}};
inline constexpr Handle<Line> Wrong = handleOf<Line>(Rows, "Label1");
} // namespace plektaro::toolkit
