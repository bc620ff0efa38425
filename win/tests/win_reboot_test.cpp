#include "win/win_reboot.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace zub {
namespace {

TEST(TWinReboot, UnknownPrivilegeAdjustsNothing) {
  TWinReboot reboot;
  EXPECT_FALSE(reboot.SetPrivilege("SeNoSuchPrivilegeAtAll", true));
}

TEST(TWinReboot, ShutdownPrivilegeCanBeEnabledAndDisabled) {
  TWinReboot reboot;
  EXPECT_TRUE(reboot.SetPrivilege("SeShutdownPrivilege", true));
  EXPECT_TRUE(reboot.SetPrivilege("SeShutdownPrivilege", false));
}

// The test prefix accepts a restart request and carries on running.
TEST(TWinReboot, RestartRequestReturns) {
  TWinReboot reboot;
  EXPECT_TRUE(reboot.ExitWindowsWith(EWX_REBOOT));
  EXPECT_TRUE(reboot.SetPrivilege("SeShutdownPrivilege", false));
}

}  // namespace
}  // namespace zub
