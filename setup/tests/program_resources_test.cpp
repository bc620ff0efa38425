// Every program built with zub_program_resources, read back from its file:
// the manifest Windows reads before the program starts, and the version
// information that the elevation prompt and the file's properties show.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

struct Program {
  const char* Path;
  const char* Description;
  const char* FileName;
};

const Program kPrograms[] = {
#include "program_resources_list.h"
};

// Resource 1 of a type, as its bytes.
std::string ResourceOf(const std::string& path, const char* type) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return "<cannot load " + path + ">";
  std::string bytes;
  if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), type)) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    if (data) bytes.assign(data, SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

// A text of the version resource's English block. (The resource is read from
// the file itself: Wine's GetFileVersionInfo answers for a program named
// uninstaller.exe with its own.)
std::string VersionString(std::string info, const std::string& name) {
  const std::string key = "\\StringFileInfo\\040904E4\\" + name;
  const std::wstring wideKey(key.begin(), key.end());
  void* value = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(&info[0], wideKey.c_str(), &value, &size) || size == 0) return "<missing>";
  char text[256] = {};
  WideCharToMultiByte(CP_ACP, 0, static_cast<const wchar_t*>(value), -1, text, sizeof text - 1, nullptr, nullptr);
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ProgramResources, InstallExeIsAmongThePrograms) {
  bool found = false;
  for (const Program& p : kPrograms) found = found || std::string(p.FileName) == "install.exe";
  EXPECT_TRUE(found);
}

TEST(ProgramResources, ManifestAsksForAdministratorRightsAndNamesTheWindowsVersions) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.Path);
    const std::string manifest = ResourceOf(p.Path, MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
    EXPECT_TRUE(Contains(manifest, "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"))
        << manifest;
    for (const char* os : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
      EXPECT_TRUE(Contains(manifest, std::string("<supportedOS Id=\"") + os + "\"/>")) << os;
    EXPECT_TRUE(Contains(manifest, sizeof(void*) == 4 ? "processorArchitecture=\"x86\""
                                                      : "processorArchitecture=\"amd64\""));
    // Laid out in pixels, speaking ANSI, drawn by the classic controls.
    for (const char* absent : {"dpiAware", "activeCodePage", "<dependency"})
      EXPECT_FALSE(Contains(manifest, absent)) << absent;

    // Windows refuses to start a program whose manifest it cannot read.
    ACTCTXA context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = p.Path;
    context.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE activation = CreateActCtxA(&context);
    EXPECT_NE(activation, INVALID_HANDLE_VALUE);
    if (activation != INVALID_HANDLE_VALUE) ReleaseActCtx(activation);
  }
}

TEST(ProgramResources, VersionInformation) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.Path);
    std::string info = ResourceOf(p.Path, MAKEINTRESOURCEA(16) /* RT_VERSION */);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(VersionString(info, "ProductName"), "Zub Setup");
    EXPECT_EQ(VersionString(info, "FileDescription"), p.Description);
    EXPECT_EQ(VersionString(info, "CompanyName"), "Zubcraft");
    EXPECT_EQ(VersionString(info, "OriginalFilename"), p.FileName);
    EXPECT_EQ(VersionString(info, "FileVersion"), ZUB_VERSION);
    EXPECT_EQ(VersionString(info, "ProductVersion"), ZUB_VERSION);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueW(&info[0], L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(ZUB_VERSION_MINOR, ZUB_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  }
}

}  // namespace
