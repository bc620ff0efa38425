/*
 * Checks the output path and the setup program before any packing, makes a work folder beside the
 * output, and later binds the work folder's script and segments behind the setup program into one
 * file. Bind writes that file inside the work folder, reads it back as a one-file program, and
 * only then renames it over the output. The destructor empties and removes the work folder whether
 * Bind ran or not.
 */
#include "tools/zub/one_file_pack.h"

#include <cstdlib>
#include <memory>

#include "base/file_system.h"
#include "base/path.h"
#include "segment/one_file.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"

namespace zub {

namespace {

// A damaged trailer counts as OneFile, so the constructor refuses the file rather than binding a
// second distribution onto it.
ProgramKind KindOf(const std::string& path) {
  std::unique_ptr<FileStream> file = FileSys().OpenRead(path, ShareMode::DenyWrite);
  try {
    return InspectProgram(*file, nullptr);
  } catch (const EOneFileError&) {
    return ProgramKind::OneFile;  // damaged, but it carries something
  }
}

}  // namespace

OneFileOutput::OneFileOutput(const std::string& outArg, const std::string& setupExe) {
  FileSystem& fs = FileSys();
  out_ = fs.ExpandFileName(CorePath(outArg));
  if (fs.DirectoryExists(out_)) throw EUsage("--one-file " + outArg + ": a directory, not a file to write");
  // An output with no folder part needs no check; otherwise its parent must already exist, since
  // mkdtemp below makes only the last step.
  const std::string dir = ExcludeTrailingBackslash(ExtractFilePath(out_));
  if (!dir.empty() && !fs.DirectoryExists(dir)) throw EUsage("--one-file " + outArg + ": no such directory " + HostPath(dir));
  switch (KindOf(setupExe)) {
    case ProgramKind::NotAProgram:
      throw EUsage("the setup program " + HostPath(setupExe) + " is not a Windows program; a one-file program begins with one");
    case ProgramKind::OneFile:
      throw EUsage("the setup program " + HostPath(setupExe) + " already carries a distribution; give the plain install.exe");
    case ProgramKind::PlainProgram:
      break;
  }
  // Beside the output, so that the finished program is renamed into place.
  std::string work = HostPath(out_) + ".zub-XXXXXX";
  // mkdtemp fills in the six X in place, so work must be a writable buffer; afterwards it holds
  // the folder's real name.
  if (!mkdtemp(&work[0])) throw EDistError("cannot create a work folder beside " + HostPath(out_));
  workDir_ = CorePath(work);
}

OneFileOutput::~OneFileOutput() {
  FileSystem& fs = FileSys();
  for (const FindEntry& e : fs.Enumerate(workDir_ + "\\*.*")) {
    // Attributes are reset first so that a file marked read-only can still be deleted; the folder
    // can only be removed once empty.
    fs.SetAttributes(workDir_ + "\\" + e.Name, faArchive);
    fs.Delete(workDir_ + "\\" + e.Name);
  }
  fs.RemoveDir(workDir_);
}

int64_t OneFileOutput::Bind(const std::vector<std::string>& segments) {
  FileSystem& fs = FileSys();
  // The script comes first, then the segments by file name in the order given. inputs owns the
  // streams that sources point into, so it must outlive WriteOneFileProgram.
  std::vector<std::string> names = {kScriptName};
  for (const std::string& s : segments) names.push_back(ExtractFileName(s));
  std::vector<std::unique_ptr<FileStream>> inputs;
  std::vector<OneFileSource> sources;
  for (const std::string& name : names) {
    inputs.push_back(fs.OpenRead(workDir_ + "\\" + name, ShareMode::DenyWrite));
    sources.push_back({name, inputs.back().get(), inputs.back()->Size()});
  }
  std::unique_ptr<FileStream> setup = fs.OpenRead(workDir_ + "\\" + kSetupProgramName, ShareMode::DenyWrite);
  const std::string bound = workDir_ + "\\program.exe";
  {
    // The block closes the buffered writer and the file before the program is read back and
    // renamed.
    std::unique_ptr<FileStream> out = fs.Create(bound);
    WriteBehindStream buffered(*out);
    try {
      WriteOneFileProgram(buffered, *setup, sources);
    } catch (const EOneFileError& e) {
      throw EDistError(HostPath(out_) + ": " + e.Message());
    }
    buffered.Flush();
  }
  // Read back as the setup program will read it before it takes the output's place.
  std::unique_ptr<FileStream> check = fs.OpenRead(bound, ShareMode::DenyWrite);
  OneFileDirectory directory;
  try {
    // Any kind other than OneFile, or a damaged trailer, becomes EDistError before the rename, so
    // the existing output stays as it was.
    if (InspectProgram(*check, &directory) != ProgramKind::OneFile) throw EOneFileError("no stored files");
  } catch (const EOneFileError& e) {
    throw EDistError(HostPath(out_) + ": the program written does not read back: " + e.Message());
  }
  // The read-back file is closed before it is moved; the size returned is the one the read-back
  // directory reports.
  check.reset();
  if (!fs.Rename(bound, out_, true)) throw EDistError("cannot write " + HostPath(out_));
  return directory.FileSize;
}

}  // namespace zub
