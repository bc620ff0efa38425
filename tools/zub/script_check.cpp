/*
 * Checks parsed install settings for references that cannot work, collecting Problems and Warnings
 * in a ScriptFindings. The macros defined in the directory list are upper-cased into a set, and
 * the launch program and the file, workstation, shortcut and INI or registry items are checked
 * against it. Field counts are judged by counting '~' separators. When payload is non-null, source
 * files, the bitmap and license.txt are also checked against its upper-cased names; a null payload
 * skips every payload check.
 */
#include "tools/zub/script_check.h"

#include "base/ansi_string.h"
#include "script/script_items.h"

namespace zub {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Fields are separators plus one; for example "a~b~c" gives 2, so it has three fields.
size_t CountSeparators(const std::string& item) {
  size_t n = 0;
  for (char c : item) n += c == '~';
  return n;
}

// For example "<SUBDIR><INSTALLDIR>" counts as compound, since it contains both "<SUB" and "><".
bool IsCompoundMacro(const std::string& upperMacro) {
  return Contains(upperMacro, "<SUB") && Contains(upperMacro, "><");
}

}  // namespace

ScriptFindings CheckScript(const InstallSettings& s, const PayloadNames* payload) {
  ScriptFindings f;
  std::set<std::string> macros;
  for (const std::string& item : s.DirectoryList) macros.insert(UpperCase(ParseDirectoryItem(item).Macro));
  // Lookups upper-case the macro, so references match the set regardless of case.
  auto known = [&](const std::string& macro) { return macros.count(UpperCase(macro)) > 0; };
  // Dereferences payload, so it is called only after a null check.
  auto inPayload = [&](const std::string& source) {
    return payload->count(UpperCase(ItemFileName(source))) > 0;
  };

  // A missing <INSTALLDIR> macro is a problem rather than a warning.
  if (!macros.count("<INSTALLDIR>")) f.Problems.push_back("[Directories]: no \"<INSTALLDIR>\" directory");

  if (!s.LaunchProgram.empty()) {
    const std::string macro = ItemMacro(s.LaunchProgram);
    // A launch program without a macro is only a warning; one whose macro is undefined is a
    // problem.
    if (macro.empty())
      f.Warnings.push_back("[Setup - Main] Launch=" + s.LaunchProgram + ": no directory macro, started as written");
    else if (!known(macro))
      f.Problems.push_back("[Setup - Main] Launch=" + s.LaunchProgram + ": macro names no directory");
  }

  auto checkFiles = [&](const std::vector<std::string>& list, const char* section) {
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string& item = list[i];
      const std::string where = std::string("[") + section + "] item " + std::to_string(i + 1) + " (" + item + ")";
      // File items need at least two fields, i.e. one '~'.
      if (CountSeparators(item) < 1) f.Warnings.push_back(where + ": missing fields");
      FileItem fi = ParseFileItem(item);
      if (!known(fi.Macro)) f.Problems.push_back(where + ": macro " + fi.Macro + " names no directory");
      if (payload && !inPayload(fi.Source))
        f.Problems.push_back(where + ": source " + ItemFileName(fi.Source) + " is not in the payload");
    }
  };
  checkFiles(s.FileList, "Files");
  checkFiles(s.WorkStationList, "WorkStation");

  for (size_t i = 0; i < s.ShortcutList.size(); ++i) {
    const std::string& item = s.ShortcutList[i];
    const std::string where = "[Desktop] item " + std::to_string(i + 1) + " (" + item + ")";
    // Shortcut items need six fields, i.e. five '~'.
    if (CountSeparators(item) < 5) f.Warnings.push_back(where + ": missing fields");
    ShortcutItem sc = ParseShortcutItem(item);
    const std::string macro = ItemMacro(sc.Program);
    if (!known(macro)) {
      // A compound directory macro can never be reached from a shortcut, which
      // only takes the text up to its first ">".
      bool compound = false;
      for (const std::string& m : macros)
        if (IsCompoundMacro(m) && UpperCase(sc.Program).rfind(m, 0) == 0) compound = true;
      f.Problems.push_back(where + ": macro " + macro +
                           (compound ? " is cut from a compound directory macro and can never match"
                                     : " names no directory"));
    }
  }

  for (size_t i = 0; i < s.RegIniList.size(); ++i) {
    const std::string& item = s.RegIniList[i];
    const std::string where = "[INI - Setup] item " + std::to_string(i + 1) + " (" + item + ")";
    // INI and registry items need four fields, i.e. three '~'.
    if (CountSeparators(item) < 3) f.Warnings.push_back(where + ": missing fields");
    RegIniItem r = ParseRegIniItem(item);
    for (const std::string* field : {&r.Target, &r.Value}) {
      // Only fields that start with '<' are macro references; empty or literal fields are skipped.
      if (field->empty() || (*field)[0] != '<') continue;
      const std::string macro = ItemMacro(*field);
      if (!macro.empty() && !known(macro)) {
        bool compound = false;
        for (const std::string& m : macros)
          if (IsCompoundMacro(m) && UpperCase(*field).rfind(m, 0) == 0) compound = true;
        f.Problems.push_back(where + ": macro " + macro +
                             (compound ? " is cut from a compound directory macro and can never match"
                                       : " names no directory"));
      }
    }
  }

  if (payload) {
    if (!s.BitmapFile.empty() && !payload->count(UpperCase(ItemFileName(s.BitmapFile))))
      f.Problems.push_back("[Setup - Main] Bitmap File=" + s.BitmapFile + " is not in the payload");
    // Payload names are upper-case, hence the upper-case key for the licence file.
    if (!payload->count("LICENSE.TXT"))
      f.Warnings.push_back("no license.txt in the payload: the wizard shows an empty licence");
  }
  // A non-empty file list with no directories is flagged even though the <INSTALLDIR> problem is
  // already reported.
  if (!s.FileList.empty() && s.DirectoryList.empty())
    f.Warnings.push_back("[Directories] is empty: no file is installed");
  return f;
}

}  // namespace zub
