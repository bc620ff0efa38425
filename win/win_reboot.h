// The restart component of the main screen: adjusts the shutdown privilege and
// asks Windows to exit.
#pragma once

#include <string>

namespace zub {

class TWinReboot {
 public:
  // Enables or disables the named privilege in the process's token; true when
  // the adjustment call succeeded. False (nothing adjusted) when the system has
  // no access tokens or does not know the privilege.
  bool SetPrivilege(const std::string& name, bool enable);

  // Asks Windows to exit with the given exit flags (2: restart) holding the
  // shutdown privilege for the request; true when Windows accepted it.
  bool ExitWindowsWith(unsigned flags);
};

}  // namespace zub
