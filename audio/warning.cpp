#include <plektaro/audio/warning.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace plektaro::audio {

void warn(std::string_view line) {
    // On the stack, so that saying it allocates nothing; longer lines are cut.
    std::array<char, 1024> whole;
    const std::size_t length = std::min(line.size(), whole.size() - 1);
    std::copy_n(line.begin(), length, whole.begin());
    whole[length] = '\n';
    std::fwrite(whole.data(), 1, length + 1, stderr);
}

} // namespace plektaro::audio
