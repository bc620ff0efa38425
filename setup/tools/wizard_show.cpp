// Shows the wizard with real windows on a sample script, for screenshots and
// for driving it by hand or by xdotool:
//
//   wizard_show.exe DIR page N     the wizard on page N (0..6)
//   wizard_show.exe DIR dialog     the destination dialog over the destination page
//   wizard_show.exe DIR walk       the wizard from its first page; every page
//                                  change and the choices at Install go to DIR\walk.log
//
// DIR receives the sample script and the work folder with the licence.
#include <objbase.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "script/profile_reader.h"
#include "setup/destination_dialog.h"
#include "setup/main_screen.h"
#include "setup/program.h"
#include "setup/resources.h"
#include "setup/wizard.h"
#include "testing/temp_dir.h"
#include "ui/application.h"
#include "ui/win32_backend.h"
#include "win/routines.h"

namespace {

const char kScript[] =
    "[Setup - Main]\r\n"
    "Install Dir=Zub Demo\r\n"
    "Add to Program Files=1\r\n"
    "Folder=Zub Demo Tools\r\n"
    "Launch=<INSTALLDIR>demo.exe\r\n"
    "Work Station Prompt=1\r\n"
    "[Desktop]\r\n"
    "1=Demo~<INSTALLDIR>demo.exe~X~X~<INSTALLDIR>demo.ico~Zub Demo Tools\r\n"
    "2=Read Me~<INSTALLDIR>readme.txt~X~~<INSTALLDIR>demo.ico~Zub Demo Tools\r\n"
    "3=Settings~<INSTALLDIR>setup\\config.exe~~X~<INSTALLDIR>demo.ico~Zub Demo Tools\r\n";

const char kLicence[] =
    "ZUB DEMO LICENCE\r\n\r\n"
    "1. You may install this demonstration on any number of computers.\r\n"
    "2. It comes without warranty of any kind.\r\n"
    "3. Press Accept to go on, or Decline to end the installation.\r\n";

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace zub;
  if (__argc < 3) return 2;
  std::string dir = __argv[1];
  std::string mode = __argv[2];
  int page = __argc > 3 ? std::atoi(__argv[3]) : 0;
  CoInitialize(nullptr);
  {
    auto backend = std::make_unique<ui::Win32Backend>();
    backend->SetApplicationIcon(ProgramIcon());
    ui::App().SetBackend(std::move(backend));
    ui::App().SetTitle(kApplicationTitle);

    MainScreen& main = ui::App().CreateForm<MainScreen>(std::vector<std::string>{});
    auto* forms = static_cast<WizardForms*>(&CreateWizardForms(main));
    main.Wizard = forms;
    main.RootDir = "C:\\";
    main.SourceDir = dir + "\\";
    main.WorkDir = dir + "\\z";
    CreatePath(main.WorkDir);
    testing::WriteFile(main.WorkDir + "\\license.txt", kLicence);
    testing::WriteFile(dir + "\\install.cfg", kScript);
    ProfileReaderSource source;
    InstallScript script = LoadInstallScript(source, dir + "\\install.cfg");
    main.InstallSettings = std::make_unique<InstallSettings>(script.Settings);
    forms->ApplyScript(script);

    InstallWizard& z = *forms->Wizard;
    std::string logPath = dir + "\\walk.log";
    auto log = [logPath](const std::string& line) {
      std::ofstream(logPath, std::ios::app) << line << "\n";
    };
    auto changed = z.pages.OnPageChanged;
    z.pages.OnPageChanged = [&z, changed, log] {
      changed();
      log("page " + std::to_string(z.pages.PageIndex()));
    };
    z.Runner = [&z, log](InstallSettings&, const WizardChoices& c, const InstallPaths&, const std::string&,
                         const InstallView& view, zub::Dialogs&, zub::Application&) {
      log("install " + c.Destination + " workstation=" + std::to_string(c.WorkStation) +
          " launch=" + std::to_string(c.LaunchSelected));
      view.Close();
      return InstallOutcome::Installed;
    };

    // Moves to the asked page once the wizard is up, as a user would.
    ui::TTimer go(300);
    go.OnTimer = [&] {
      go.SetEnabled(false);
      if (mode == "walk") return;
      const char* steps = "";
      if (mode == "dialog") steps = "NA";
      if (mode == "page") {
        static const char* const kSteps[] = {"", "N", "NA", "NAN", "NANN", "NANNN", "NANNN"};
        steps = kSteps[page < 0 || page > 6 ? 0 : page];
      }
      for (const char* s = steps; *s; ++s) {
        if (*s == 'N') z.nextButton.Click();
        if (*s == 'A') z.acceptButton.Click();
      }
      if (mode == "page" && page == 6) {
        // The progress page as the run shows it, without running one.
        z.installButton.SetVisible(false);
        z.pages.SetPageIndex(6);
        z.statusLabel.SetCaption("Copying: demo.exe");
        z.copyToLabel.SetCaption("To: C:\\Program Files\\Zub Demo");
        z.progressBar.SetPosition(40);
      }
      if (mode == "dialog") z.browseButton.Click();
    };
    auto shown = z.OnShow;
    z.OnShow = [&go, shown] {
      shown();
      go.SetEnabled(true);
    };
    forms->ShowWizard();
    log(std::string("closed cancelled=") + (main.Outcome().Result == SetupResult::Cancelled ? "1" : "0"));
    ui::App().DestroyForms();
  }
  CoUninitialize();
  return 0;
}
