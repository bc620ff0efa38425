// The answers file of a silent run (install.exe /SILENT /ANSWERS=file): the
// choices a person would make in the wizard, under the section [Answers].
// Read by the setup program and checked by `zub script --answers`.
#pragma once

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "script/profile_source.h"

namespace zub {

// The answers file is missing or holds a value we cannot use.
ZUB_DECLARE_EXCEPTION(EAnswersError, Exception);

// The one section the setup program reads.
extern const char* const kAnswersSection;

// Every key of [Answers], as the setup program reads them.
const std::vector<std::string>& AnswerKeys();

enum class InstallTypeAnswer { Preselected, Full, Workstation };
enum class FinishAnswer { Preselected, Launch, Return, Reboot };

// Section [Answers]; every key optional.
struct SilentAnswers {
  bool AcceptLicence = false;
  std::string Destination;  // empty: the proposed destination
  InstallTypeAnswer InstallType = InstallTypeAnswer::Preselected;
  bool FolderStartMenu = false;
  bool FolderDesktop = false;
  bool HasDesktop = false;  // without the key every offered shortcut is ticked
  std::vector<std::string> Desktop;
  bool HasStartMenu = false;
  std::vector<std::string> StartMenu;
  FinishAnswer Finish = FinishAnswer::Preselected;
  bool Overwrite = true;
};

// A value we do not understand is refused (EAnswersError naming key and
// value) rather than read as its default: a mistyped Licence=acept must not
// quietly turn into a decline, nor Overwrite=nope into yes.
SilentAnswers ParseAnswers(ProfileFile& file);
// Reads the file through the file-system seam; a missing file is an error.
SilentAnswers LoadAnswers(const std::string& path);

// True when a name given in Desktop= or StartMenu= picks the shortcut
// (names compared without regard to case, blanks around them dropped).
bool AnswerNamesShortcut(const std::vector<std::string>& names, const std::string& shortcut);

}  // namespace zub
