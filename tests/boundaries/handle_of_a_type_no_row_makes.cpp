// Must not compile: no row of a layout makes an int, so there is no handle of one.
#include <plektaro/ui/toolkit/layout.h>

namespace plektaro::toolkit {
inline constexpr std::array<ControlRow, 1> Rows{{{"Label1", Kind::Label, "", 0, 0, 100, 100}}};
inline constexpr Handle<int> Wrong = handleOf<int>(Rows, "Label1");
} // namespace plektaro::toolkit
