/*
 * Checks that ResolveFontFace maps face names that are not installed to an installed face, gives
 * the same answer each time, and leaves an installed face unchanged; Installed asks GDI whether
 * any font of a family exists.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/win32_backend.h"

namespace zub::ui {
namespace {

// Enumeration callback: sets the flag passed in lParam and returns 0 so enumeration stops after
// the first match.
int CALLBACK Found(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool Installed(const std::string& face) {
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters plus the terminator into the fixed face-name buffer.
  lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExA(dc, &lf, Found, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

TEST(ResolveFontFace, InstalledFaceStaysMissingFaceFallsBackToAnInstalledOne) {
  for (const char* missing : {"Zub Missing Roman", "Zub Missing Impact", "Zub Missing Sans", "Zub Missing Mono"}) {
    std::string face = ResolveFontFace(missing);
    EXPECT_NE(face, missing);
    EXPECT_TRUE(Installed(face)) << missing << " -> " << face;
    // Asking again gives the same answer.
    EXPECT_EQ(ResolveFontFace(missing), face);
  }
  std::string some = ResolveFontFace("Zub Missing Sans");
  EXPECT_EQ(ResolveFontFace(some), some);
}

}  // namespace
}  // namespace zub::ui
