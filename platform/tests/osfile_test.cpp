#include "platform/osfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

struct ErrnoCase {
  const char* name;
  int err;
  int code;  // as the README's table of exit codes gives it
};

// The case by its name, in test names and messages.
void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << c.name; }

// Every row of the errno table, and errno values it does not list.
const ErrnoCase kErrnoCases[] = {
    {"ENOENT", ENOENT, 2},
    {"ENOTDIR", ENOTDIR, 3},
    {"ENAMETOOLONG", ENAMETOOLONG, 3},
    {"ELOOP", ELOOP, 3},
    {"EMFILE", EMFILE, 4},
    {"ENFILE", ENFILE, 4},
    {"EACCES", EACCES, 5},
    {"EPERM", EPERM, 5},
    {"EISDIR", EISDIR, 5},
    {"ETXTBSY", ETXTBSY, 5},
    {"EBADF", EBADF, 6},
    {"ENOMEM", ENOMEM, 8},
    {"EINVAL", EINVAL, 12},
    {"EXDEV", EXDEV, 17},
    {"ENOSPC", ENOSPC, 101},
    {"EFBIG", EFBIG, 101},
    {"EDQUOT", EDQUOT, 101},
    {"EROFS", EROFS, 150},
    {"ENXIO", ENXIO, 152},
    {"ENODEV", ENODEV, 152},
    {"EIO", EIO, 162},
    // Not in the table: general failure.
    {"EAGAIN", EAGAIN, 162},
    {"ECONNRESET", ECONNRESET, 162},
    {"Zero", 0, 162},
    {"Unknown", 100000, 162},
};

class ErrnoTableTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoTableTest, GivesTheFaultCode) {
  EXPECT_EQ(exitCode(faultForErrno(GetParam().err)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Errno, ErrnoTableTest, testing::ValuesIn(kErrnoCases),
                         [](const testing::TestParamInfo<ErrnoCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace platform
