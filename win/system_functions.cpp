/*
 * Resolves the optional system functions once, on the first call to Functions or FunctionLookups,
 * by loading their libraries at run time. The found pointers and one report row per lookup live in
 * a single static Lookups object. RunningAsAdministrator then works through the resolved
 * CheckTokenMembership.
 */
#include "win/system_functions.h"

#include <shlobj.h>

#include <string>
#include <type_traits>

namespace zub {

// The 32-bit build compares each pointer type with the system's own
// declaration, calling convention included.
static_assert(std::is_same_v<SHGetFolderPathAFunction, decltype(&::SHGetFolderPathA)>);
static_assert(std::is_same_v<SHGetSpecialFolderPathAFunction, decltype(&::SHGetSpecialFolderPathA)>);
static_assert(std::is_same_v<CheckTokenMembershipFunction, decltype(&::CheckTokenMembership)>);

namespace {

struct Lookups {
  SystemFunctions functions;
  std::vector<SystemFunctionLookup> rows;

  template <class F>
  void Find(F& target, const char* name, const char* modules) {
    const std::string list = modules;
    // Libraries are tried in list order, and the loop stops at the first one that exports the
    // name. So shfolder.dll is loaded only where shell32.dll does not give SHGetFolderPathA.
    for (size_t start = 0; start < list.size() && !target;) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      // Loaded for the rest of the run: the pointers must stay valid.
      if (HMODULE library = LoadLibraryA(list.substr(start, end - start).c_str())) {
        if (FARPROC p = GetProcAddress(library, name)) target = reinterpret_cast<F>(reinterpret_cast<void*>(p));
      }
      start = end + 1;
    }
    rows.push_back({name, modules, target != nullptr});
  }

  Lookups() {
    Find(functions.SHGetFolderPathA, "SHGetFolderPathA", "shell32.dll;shfolder.dll");
    Find(functions.SHGetSpecialFolderPathA, "SHGetSpecialFolderPathA", "shell32.dll");
    Find(functions.CheckTokenMembership, "CheckTokenMembership", "advapi32.dll");
  }
};

const Lookups& TheLookups() {
  // A function-local static is initialised once even when threads race to it, so each lookup runs
  // a single time.
  static const Lookups lookups;
  return lookups;
}

}  // namespace

const SystemFunctions& Functions() { return TheLookups().functions; }

std::vector<SystemFunctionLookup> FunctionLookups() { return TheLookups().rows; }

bool RunningAsAdministrator() {
  CheckTokenMembershipFunction checkMembership = Functions().CheckTokenMembership;
  if (!checkMembership) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return false;
  BOOL member = FALSE;
  // A null token checks the calling thread's own token; a call that fails counts as no membership.
  if (!checkMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

}  // namespace zub
