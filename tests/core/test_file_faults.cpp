/*
 * Checks how describe turns a fault, a system error number and a size limit into a reason for the
 * user. Fixed rows pin the exact wording, a walk over the fault table looks for unfilled names,
 * and a last test covers errors without wording of their own.
 */
#include <plektaro/core/formats/file_faults.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace plektaro {
namespace {

constexpr std::uint64_t SixteenMiB = 16 * 1024 * 1024;

// Each reader's limit and the system's reason are filled in; no name in braces is left.
TEST(FileFaults, EveryReasonHasItsNamesFilledIn) {
    struct Known {
        FileFault fault;
        // Zero where no system call failed; the size reason is built from the limit instead.
        int error;
        std::string_view text;
    };
    // clang-format off
    const std::array known{
        Known{FileFault::Missing,    ENOENT, "file not found"},
        Known{FileFault::TooLarge,   0,      "the file is larger than 16 MiB"},
        Known{FileFault::NotOpened,  EACCES, "permission denied"},
        Known{FileFault::NotOpened,  EPERM,  "permission denied"},
        Known{FileFault::ReadFailed, EACCES, "cannot read the file (permission denied)"},
    };
    // clang-format on
    for (const Known& k : known) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(describe(k.fault, k.error, SixteenMiB), k.text);
    }
    for (const FileFaultRow& row : FileFaults) {
        SCOPED_TRACE(row.reason);
        const std::string text = describe(row.problem, EIO, SixteenMiB);
        EXPECT_EQ(text.find_first_of("{}"), std::string::npos);
        // Only None may have no text, so a new row without a reason fails here.
        EXPECT_EQ(text.empty(), row.problem == FileFault::None);
    }
}

TEST(FileFaults, AnUncommonSystemErrorIsToldInTheCLibrarysWords) {
    // Compared with strerror itself because its wording differs between platforms. NotOpened gives
    // the bare reason, ReadFailed puts it in brackets.
    EXPECT_EQ(describe(FileFault::NotOpened, EIO, SixteenMiB), std::strerror(EIO));
    EXPECT_EQ(describe(FileFault::ReadFailed, EIO, SixteenMiB),
              "cannot read the file (" + std::string(std::strerror(EIO)) + ")");
}

} // namespace
} // namespace plektaro
