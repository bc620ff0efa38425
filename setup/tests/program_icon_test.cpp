// The icon resource of install.exe is a file kept in the tree; it must show
// the icon the program draws at run time.
#include <gtest/gtest.h>

#include "setup/resources.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

TEST(ProgramIconFile, HoldsTheDrawnIcon) {
  std::string kept = testing::ReadFile(ZUB_PROGRAM_ICON_FILE);
  EXPECT_TRUE(kept == ui::IconFileBytes(ProgramIcon()))
      << "setup/program_icon.ico is out of date: rewrite it with setup/write_program_icon.exe";
}

}  // namespace
}  // namespace zub
