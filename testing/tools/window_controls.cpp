// Lists a program's windows and the controls on them, in screen pixels, so
// that a script driving the program by real clicks finds what it clicks and
// reads what a box says instead of relying on fixed offsets:
//
//   window_controls.exe TITLE
//
// For every visible top-level window titled exactly TITLE it prints
//   window<TAB>LEFT<TAB>TOP<TAB>WIDTH<TAB>HEIGHT
// followed by one line for each of its visible controls:
//   control<TAB>LEFT<TAB>TOP<TAB>WIDTH<TAB>HEIGHT<TAB>ENABLED<TAB>CLASS<TAB>TEXT
// LEFT and TOP are screen coordinates; ENABLED is 1 or 0; line breaks in a
// text are shown as " | ". A control on a hidden page is not visible and not
// listed. Exit code 0 when such a window exists, 1 when none, 2 on misuse.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The text as the control itself gives it: GetWindowText on another
// program's window reads only the title the system keeps, which an edit
// control leaves empty. A control that does not answer within a second
// counts as having none.
std::string TextOf(HWND h) {
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutA(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &len)) return "";
  std::string text(static_cast<size_t>(len) + 1, '\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutA(h, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 1000, &got))
    return "";
  text.resize(static_cast<size_t>(got));
  std::string oneLine;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      oneLine += " | ";
    } else {
      oneLine += c == '\t' ? ' ' : c;
    }
  }
  return oneLine;
}

void PrintRect(const char* what, HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  std::printf("%s\t%ld\t%ld\t%ld\t%ld", what, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

BOOL CALLBACK PrintControl(HWND h, LPARAM) {
  if (!IsWindowVisible(h)) return TRUE;
  char cls[64] = "";
  GetClassNameA(h, cls, sizeof cls);
  PrintRect("control", h);
  std::printf("\t%d\t%s\t%s\n", IsWindowEnabled(h) ? 1 : 0, cls, TextOf(h).c_str());
  return TRUE;
}

struct Search {
  const char* title;
  int found;
};

BOOL CALLBACK PrintWindow(HWND h, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(h) || TextOf(h) != search->title) return TRUE;
  ++search->found;
  PrintRect("window", h);
  std::printf("\n");
  EnumChildWindows(h, PrintControl, 0);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_controls.exe TITLE\n");
    return 2;
  }
  Search search{argv[1], 0};
  EnumWindows(PrintWindow, reinterpret_cast<LPARAM>(&search));
  std::fflush(stdout);
  return search.found > 0 ? 0 : 1;
}
