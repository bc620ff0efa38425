// Which page each button leads to, and which buttons are usable there, for
// the script settings that decide which pages appear.
#include <string>
#include <vector>

#include "setup/tests/wizard_fixture.h"

namespace zub::testing {
namespace {

// One snapshot of the wizard after a press. operator== and operator<< let gtest compare snapshots
// and print a mismatch readably.
struct Seen {
  int Page;
  bool Back, Next, Install;
  bool operator==(const Seen& o) const {
    return Page == o.Page && Back == o.Back && Next == o.Next && Install == o.Install;
  }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{page " << s.Page << (s.Back ? ", back" : ", -") << (s.Next ? ", next" : ", -")
            << (s.Install ? ", install}" : ", -}");
}

Seen Look(InstallWizard& z) {
  // Install is checked by its visibility, while Back and Next are checked by whether they are
  // enabled.
  return {z.pages.PageIndex(), z.backButton.Enabled(), z.nextButton.Enabled(), z.installButton.Visible()};
}

struct NavCase {
  const char* Name;
  std::string Script;   // [Setup - Main] keys
  const char* Licence;  // license.txt in the work folder, nullptr for none
  Seen Start;           // when the wizard has just been shown
  std::string Presses;  // N next, B back, A accept
  std::vector<Seen> After;
};

// A licence of one line leads from the warning page straight to page 2, for example the first N of
// OneLineLicenceNoFolderNoWorkstation. The three-line licence stops on page 1, where Next stays
// disabled until Accept.
const char* const kLongLicence = "Terms\r\nline two\r\nline three\r\n";
const char* const kOneLine = "Just one line";

class Navigation : public WizardTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(Navigation, PagesAndButtonsAfterEachPress) {
  const NavCase& c = GetParam();
  // Every case starts from Install Dir=MyApp, and the case's own keys follow it.
  Load("[Setup - Main]\r\nInstall Dir=MyApp\r\n" + c.Script, c.Licence);
  std::vector<Seen> seen;
  Seen start{};
  Show([&](InstallWizard& z) {
    start = Look(z);
    // Any other letter presses nothing, but still records a snapshot.
    for (char p : c.Presses) {
      if (p == 'N') z.nextButton.Click();
      if (p == 'B') z.backButton.Click();
      if (p == 'A') z.acceptButton.Click();
      seen.push_back(Look(z));
    }
  });
  EXPECT_EQ(start, c.Start);
  // ASSERT, because the loop below indexes c.After by the number of presses seen.
  ASSERT_EQ(seen.size(), c.After.size());
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], c.After[i]) << "after press " << i + 1 << " '" << c.Presses[i] << "'";
}

const Seen W0{0, true, true, false};  // just opened: no page change yet, Back still enabled

// Across the cases, an empty Folder skips page 3 and Work Station Prompt=0 skips page 4. Page 5
// disables Next and shows Install, and Back to page 0 disables Back.
INSTANTIATE_TEST_SUITE_P(
    Wizard, Navigation,
    ::testing::Values(
        NavCase{"OneLineLicenceNoFolderNoWorkstation",
                "Folder=\r\nWork Station Prompt=0\r\n", kOneLine, W0, "NNBB",
                {{2, true, true, false}, {5, true, false, true}, {2, true, true, false}, {0, false, true, false}}},
        NavCase{"AllDefaultsWithLicence", "", kLongLicence, W0, "BNANNBBBB",
                {{0, true, true, false},  // Back on the fresh warning page changes nothing
                 {1, true, false, false},
                 {2, true, true, false},
                 {3, true, true, false},
                 {5, true, false, true},  // install type skipped
                 {3, true, true, false},
                 {2, true, true, false},
                 {1, true, false, false},
                 {0, true, true, false}}},
        NavCase{"NoLicenceWorkstationNoFolder", "Folder=\r\nWork Station Prompt=1\r\n", nullptr, W0, "NNNBBB",
                {{2, true, true, false},
                 {4, true, true, false},
                 {5, true, false, true},
                 {4, true, true, false},
                 {2, true, true, false},
                 {0, false, true, false}}},
        NavCase{"WorkstationWithFolder", "Work Station Prompt=1\r\n", kOneLine, W0, "NNNNBB",
                {{2, true, true, false},
                 {3, true, true, false},
                 {4, true, true, false},
                 {5, true, false, true},
                 {4, true, true, false},
                 {3, true, true, false}}},
        // Next is pressed by the load while the built-in licence is still there.
        NavCase{"WarningOffWithoutLicenceFile", "Show Warning Screen=0\r\n", nullptr, {1, true, false, false}, "ABN",
                {{2, true, true, false}, {0, false, true, false}, {2, true, true, false}}},
        NavCase{"WarningOffWithLicence", "Show Warning Screen=0\r\nFolder=\r\n", kLongLicence,
                {1, true, false, false}, "ANB",
                {{2, true, true, false}, {5, true, false, true}, {2, true, true, false}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Cancel, Decline and the close box all end the wizard as a cancellation that
// clears the restart choice.
struct EndCase {
  const char* Name;
  const char* Licence;
  std::string Presses;  // N next, C cancel, D decline, X close box
};

class Ending : public WizardTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ending, CancelsAndClearsRestart) {
  const EndCase& c = GetParam();
  // With no Launch key, Show Re-Boot=1 preselects the restart, which the cancellation must then
  // clear.
  Load("[Setup - Main]\r\nShow Re-Boot=1\r\n", c.Licence);
  bool rebootBefore = false;
  Show([&](InstallWizard& z) {
    rebootBefore = z.rebootChoice.Checked();
    for (char p : c.Presses) {
      if (p == 'N') z.nextButton.Click();
      if (p == 'C') z.cancelButton.Click();
      if (p == 'D') z.declineButton.Click();
      if (p == 'X') z.Close();
    }
  });
  EXPECT_TRUE(rebootBefore);  // no launch program: restart preselected
  // The ended wizard is gone from the forms, not just hidden.
  EXPECT_EQ(forms->Wizard, nullptr);
  EXPECT_EQ(main->Outcome().Result, SetupResult::Cancelled);
  EXPECT_FALSE(forms->RebootSelected());
  EXPECT_TRUE(BoxTexts().empty()) << "no confirmation question";
}

// The "NN" case presses no close box itself. Show closes the wizard that play leaves open, and
// that close box ends it on the folders page.
INSTANTIATE_TEST_SUITE_P(Wizard, Ending,
                         ::testing::Values(EndCase{"CancelOnWarning", nullptr, "C"},
                                           EndCase{"CancelOnReady", nullptr, "NNNC"},
                                           EndCase{"DeclineLicence", kLongLicence, "ND"},
                                           EndCase{"CloseBoxOnFolders", nullptr, "NN"},
                                           EndCase{"CloseBoxOnReady", nullptr, "NNNX"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Page changes are driven straight through the page book, with the wizard loaded but never shown.
TEST_F(WizardTest, PageIndexOutsideTheBookOrUnchangedRaisesNothing) {
  Load("[Setup - Main]\r\n");
  InstallWizard& z = Wizard();
  int changes = 0;
  auto handler = z.pages.OnPageChanged;
  // Chains to the wizard's own handler, so the buttons are still updated while the test counts the
  // changes.
  z.pages.OnPageChanged = [&] {
    ++changes;
    handler();
  };
  // With seven pages the valid indices are 0 to 6. So 7 and -1 are ignored, and 0 is the current
  // page, so none of them raises a change.
  z.pages.SetPageIndex(7);
  z.pages.SetPageIndex(-1);
  z.pages.SetPageIndex(0);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(z.pages.PageIndex(), 0);
  // Page 6 is the progress page; there the warning page is hidden and Back is enabled.
  z.pages.SetPageIndex(6);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(z.progressPage.Visible());
  EXPECT_FALSE(z.warningPage.Visible());
  EXPECT_TRUE(z.backButton.Enabled());
  z.pages.SetPageIndex(0);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(z.backButton.Enabled());
}

}  // namespace
}  // namespace zub::testing
