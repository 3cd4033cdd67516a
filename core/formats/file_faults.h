#pragma once

#include <plektaro/core/formats/reason_table.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plektaro {

// Why a file the program reads whole (a scale picture, a string sound) was not read, or None.
// The picture box's notice and the sound player's warning both word these from FileFaults, so
// the same fault reads the same wherever it is told.
enum class FileFault {
    None,
    Missing,    // no file of that name
    Folder,     // the name is a folder's
    NotRegular, // a pipe, a device or a socket, which could block a read for ever
    TooLarge,   // larger than the reader takes
    Empty,      // no bytes at all
    NotOpened,  // there, but it cannot be opened (its permissions, most often)
    ReadFailed, // opened, but reading it failed
};

struct FileFaultRow {
    FileFault problem;
    // In words for the user, completing "cannot ...: "; {max MiB} stands for the reader's limit
    // in MiB, {system} for the system's reason (systemReason).
    std::string_view reason;
};

// clang-format off
inline constexpr std::array<FileFaultRow, 8> FileFaults{{
    {FileFault::None,       ""},
    {FileFault::Missing,    "file not found"},
    {FileFault::Folder,     "it is a folder, not a file"},
    {FileFault::NotRegular, "it is not a regular file"},
    {FileFault::TooLarge,   "the file is larger than {max MiB} MiB"},
    {FileFault::Empty,      "the file is empty"},
    {FileFault::NotOpened,  "{system}"},
    {FileFault::ReadFailed, "cannot read the file ({system})"},
}};
// clang-format on

static_assert(oneRowPerProblem(FileFaults, FileFault::ReadFailed));

constexpr std::string_view reasonOf(FileFault fault) {
    return FileFaults[static_cast<std::size_t>(fault)].reason;
}

// The system's reason for the error number `error` (an errno value), in the words of the table
// above: "file not found" and "permission denied" for the usual ones, else the C library's text.
std::string systemReason(int error);

// The reason for `fault` with its names filled in: `error` is the errno value behind NotOpened
// and ReadFailed, `maxBytes` the limit behind TooLarge. Empty for None.
std::string describe(FileFault fault, int error, std::uint64_t maxBytes);

} // namespace plektaro
