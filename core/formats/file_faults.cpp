/*
 * Words file faults and errno values for the user, filling in a reason's placeholders from the
 * caller's numbers.
 */
#include <plektaro/core/formats/file_faults.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace plektaro {

std::string systemReason(int error) {
    switch (error) {
    case ENOENT:
    // A path that runs through something other than a folder can't lead to a file, so it reads as
    // missing too.
    case ENOTDIR:
        return std::string(reasonOf(FileFault::Missing));
    case EACCES:
    case EPERM:
        return "permission denied";
    default:
        return std::strerror(error);
    }
}

std::string describe(FileFault fault, int error, std::uint64_t maxBytes) {
    return fillIn(reasonOf(fault), [&](std::string_view name) -> std::optional<std::string> {
        if (name == "max MiB")
            return std::to_string(maxBytes / (1024 * 1024));
        if (name == "system")
            return systemReason(error);
        return std::nullopt;
    });
}

} // namespace plektaro
