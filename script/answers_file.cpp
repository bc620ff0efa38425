/*
 * Turns the [Answers] section of a silent-run answers file into a SilentAnswers value. LoadAnswers
 * reads the file's bytes, wraps them in a ProfileReader and hands that to ParseAnswers.
 * ParseAnswers reads each key through small helpers that trim and lower-case the value. A key that
 * is left out keeps the struct's default, and a value outside the key's allowed words throws
 * EAnswersError through BadValue. AnswerNamesShortcut later matches one shortcut against the
 * Desktop or StartMenu names kept by the parse.
 */
#include "script/answers_file.h"

#include <memory>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "script/profile_reader.h"

namespace zub {

const char* const kAnswersSection = "Answers";

const std::vector<std::string>& AnswerKeys() {
  static const std::vector<std::string> keys = {"Licence",       "Destination",  "InstallType", "FolderStartMenu",
                                                "FolderDesktop", "Desktop",      "StartMenu",   "Finish",
                                                "Overwrite"};
  return keys;
}

namespace {

// Lower-cases ASCII only: any byte outside A to Z, including non-ASCII bytes, passes through
// unchanged, so the result never depends on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A key's value, lower-cased and trimmed; empty when the key is missing.
std::string Choice(ProfileFile& file, const char* key) { return Lower(Trim(file.ReadString(kAnswersSection, key, ""))); }

[[noreturn]] void BadValue(const char* key, const std::string& value, const char* allowed) {
  throw EAnswersError("Answers file: " + std::string(key) + "=" + value + " is not one of " + allowed);
}

// An empty value (key missing) and "0" both give false. Any text other than "1", such as "yes" or
// "true", throws.
bool Flag(ProfileFile& file, const char* key) {
  std::string v = Choice(file, key);
  if (v.empty() || v == "0") return false;
  if (v == "1") return true;
  BadValue(key, v, "0, 1");
}

// Splits a ";"-separated list, trims each name and drops the empty ones. The loop runs while start
// <= size so that the last segment is read: "A; ;B;" gives {"A","B"}, and an empty list gives
// nothing.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string name = Trim(list.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace

SilentAnswers ParseAnswers(ProfileFile& file) {
  SilentAnswers a;
  std::string v = Choice(file, "Licence");
  if (v == "accept")
    a.AcceptLicence = true;
  else if (!v.empty() && v != "decline")
    BadValue("Licence", v, "accept, decline");

  // Trimmed but not lower-cased, so the path keeps its case.
  a.Destination = Trim(file.ReadString(kAnswersSection, "Destination", ""));

  v = Choice(file, "InstallType");
  if (v == "full")
    a.InstallType = InstallTypeAnswer::Full;
  else if (v == "workstation")
    a.InstallType = InstallTypeAnswer::Workstation;
  else if (!v.empty())
    BadValue("InstallType", v, "full, workstation");

  a.FolderStartMenu = Flag(file, "FolderStartMenu");
  a.FolderDesktop = Flag(file, "FolderDesktop");

  // A key present with nothing after "=" ticks no shortcut at all.
  const char kUnset[] = "\x01unset";
  // A default that no real value is expected to equal tells an absent key (HasDesktop stays false,
  // every shortcut is ticked) apart from a key with an empty list.
  std::string desktop = file.ReadString(kAnswersSection, "Desktop", kUnset);
  if (desktop != kUnset) {
    a.HasDesktop = true;
    a.Desktop = Names(desktop);
  }
  std::string startMenu = file.ReadString(kAnswersSection, "StartMenu", kUnset);
  if (startMenu != kUnset) {
    a.HasStartMenu = true;
    a.StartMenu = Names(startMenu);
  }

  v = Choice(file, "Finish");
  if (v == "launch")
    a.Finish = FinishAnswer::Launch;
  else if (v == "return")
    a.Finish = FinishAnswer::Return;
  else if (v == "reboot")
    a.Finish = FinishAnswer::Reboot;
  else if (!v.empty())
    BadValue("Finish", v, "launch, return, reboot");

  // Only "no" changes Overwrite. "yes" or a missing key keeps the default of true.
  v = Choice(file, "Overwrite");
  if (v == "no")
    a.Overwrite = false;
  else if (!v.empty() && v != "yes")
    BadValue("Overwrite", v, "yes, no");
  return a;
}

SilentAnswers LoadAnswers(const std::string& path) {
  std::string text;
  try {
    // A file that is too large is also reported as EAnswersError, with EFileTooLarge's message, so
    // both failures reach the caller as the same type.
    if (!ReadFileBytes(path, text)) throw EAnswersError("Cannot open answers file " + path);
  } catch (const EFileTooLarge& e) {
    throw EAnswersError("The answers file " + path + " is " + e.Message());
  }
  ProfileReader file(text);
  return ParseAnswers(file);
}

// Only the shortcut is trimmed here, because Names already trimmed each name. SameText makes the
// match ignore case.
bool AnswerNamesShortcut(const std::vector<std::string>& names, const std::string& shortcut) {
  for (const std::string& n : names)
    if (SameText(n, Trim(shortcut))) return true;
  return false;
}

}  // namespace zub
