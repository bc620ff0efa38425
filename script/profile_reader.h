// Our own reader of profile files: the rules of profile_source.h, in memory.
// Used by `zub`, the native tests and the fuzzer; the file is read once, when
// it is opened, through the file-system seam.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/exceptions.h"
#include "script/profile_source.h"

namespace zub {

class ProfileReader : public ProfileFile {
 public:
  // Parses the bytes of a profile file. A file that begins with a UTF-8 or
  // UTF-16 byte order mark is decoded into Windows-1252, as the Windows
  // functions do; a character that code page lacks becomes "?" (Windows may
  // pick a similar letter instead, such as A for A-macron).
  explicit ProfileReader(const std::string& content);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) override;
  std::vector<std::string> ReadKeyNames(const std::string& section) override;
  std::vector<std::string> ReadSectionLines(const std::string& section) override;

  // The file as it was parsed, for telling a writer where something stands.
  // Line numbers count from 1 as an editor shows them (CR LF, LF or a lone CR
  // ends a line).
  struct Entry {
    std::string Name;
    std::string Value;  // as it stands, quotes kept, not cut to the value buffer
    bool HasValue = false;
    int Line = 0;
  };
  struct Section {
    std::string Name;
    int Line = 0;  // of its header; 0 for the nameless section before the first header
    std::vector<Entry> Entries;
    // Upper-cased key name -> index of its first entry; built on first lookup.
    std::unordered_map<std::string, size_t> Index;
    bool Indexed = false;
  };
  // Every section in file order, duplicates included; the first is the
  // nameless one (possibly empty).
  const std::vector<Section>& Sections() const { return sections_; }

 private:
  void Parse(const std::string& text);
  // Lookups of a value drop blanks around the section name asked for; listing
  // a section takes the name as it stands.
  Section* FindSection(const std::string& name, bool trimName);
  const Entry* FindEntry(const std::string& section, const std::string& key);

  std::vector<Section> sections_;
  // Upper-cased section name -> index of its first section.
  std::unordered_map<std::string, size_t> sectionIndex_;
};

// Profile files (install scripts, answers files) are read whole and parsed in
// memory, which takes many times the file's size. The Windows of the setup
// program's time read no more than 64 KB of one; a larger file than this is
// refused, so that no file can make a reader run out of memory.
constexpr uint64_t kMaxProfileBytes = 256 * 1024;

// A file larger than what reads it takes. The message says so without the
// file's name, which the caller puts in front.
ZUB_DECLARE_EXCEPTION(EFileTooLarge, Exception);

// Reads the bytes of the file at path (a core path) through FileSys() into
// text; false, with text empty, when it is missing, is no regular file or
// cannot be read. A file of more than maxBytes throws EFileTooLarge.
bool ReadFileBytes(const std::string& path, std::string& text, uint64_t maxBytes = kMaxProfileBytes);

// The same, empty when the file cannot be read: the Windows profile functions
// read a missing file as an empty one.
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes = kMaxProfileBytes);

// Opens files through FileSys() (core paths; host paths on POSIX are mapped by the seam).
// A file over kMaxProfileBytes throws EFileTooLarge.
class ProfileReaderSource : public ProfileSource {
 public:
  std::unique_ptr<ProfileFile> Open(const std::string& path) override;
};

}  // namespace zub
