// Browse on the destination page: the dialog, the question and what becomes
// the destination.
#include <string>
#include <vector>

#include "setup/tests/wizard_fixture.h"
#include "win/shell_folders.h"

namespace zub::testing {
namespace {

// Adds to the wizard fixture a way to play the destination dialog and a filter for the questions
// it asks.
class BrowseTest : public WizardTest {
 protected:
  // Opens the dialog from the destination page; inDialog plays the user in
  // it. Returns the destination afterwards.
  std::string Browse(InstallWizard& z, const std::function<void(DestinationDialog&)>& inDialog) {
    DestinationDialog& d = *forms->Dialog;
    // The user's part is queued at the backend's current time, so it runs once the Browse click
    // has the dialog up. The dialog reference is taken first so the lambda can reach it.
    backend_->At(backend_->Now(), [&d, inDialog] { inDialog(d); });
    z.browseButton.Click();
    return z.destinationLabel.Caption();
  }
  static void Ok(DestinationDialog& d) { d.okButton.Click(); }

  // Filters the whole box record of the test, not only the boxes since the last call, and keeps
  // just the Confirm questions.
  std::vector<ui::BoxRecord> Questions() const {
    std::vector<ui::BoxRecord> q;
    for (const ui::BoxRecord& b : backend_->Boxes().Record())
      if (b.Kind == ui::BoxKind::Confirm) q.push_back(b);
    return q;
  }
};

TEST_F(BrowseTest, UnchangedTextAsksNothing) {
  Load("[Setup - Main]\r\nInstall Dir=NotThereYet\r\n");
  Show([&](InstallWizard& z) {
    z.nextButton.Click();
    std::string seenInEdit;
    EXPECT_EQ(Browse(z,
                     [&](DestinationDialog& d) {
                       seenInEdit = d.locationEdit.Text();
                       // OK holds the focus, so Enter in the dialog accepts it.
                       EXPECT_EQ(d.ActiveControl, &d.okButton);
                       Ok(d);
                     }),
              "C:\\NotThereYet");
    EXPECT_EQ(seenInEdit, "C:\\NotThereYet") << "a path that is no directory stays as given";
  });
  // OK on an unchanged path neither asks nor creates the folder.
  EXPECT_TRUE(Questions().empty());
  EXPECT_FALSE(NativeFileSys().DirectoryExists("C:\\NotThereYet"));
}

// Typed goes into the location edit. The dialog is left with OK when PressOk is set and with
// Cancel otherwise. Answer is queued for a question, Asked says whether one must come, and Changed
// whether the destination becomes Typed.
struct AnswerCase {
  const char* Name;
  std::string Typed;
  bool PressOk;
  ui::BoxAnswer Answer;
  bool Asked;
  bool Changed;
};

class BrowseAnswers : public BrowseTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(BrowseAnswers, QuestionAndOutcome) {
  const AnswerCase& c = GetParam();
  // Joined with the root C:\, this gives the starting destination C:\Program Files\App.
  Load("[Setup - Main]\r\nInstall Dir=Program Files\\App\r\n");
  // The answer is queued even where no question may come; a Cancel leaves it unused.
  answers.Push(c.Answer);
  std::string before, after, presetAgain;
  Show([&](InstallWizard& z) {
    z.nextButton.Click();
    before = z.destinationLabel.Caption();
    after = Browse(z, [&](DestinationDialog& d) {
      d.locationEdit.SetText(c.Typed);
      if (c.PressOk)
        Ok(d);
      else
        d.cancelButton.Click();
    });
    // The next showing presets the destination as it now stands.
    Browse(z, [&](DestinationDialog& d) {
      presetAgain = d.locationEdit.Text();
      d.cancelButton.Click();
    });
  });
  EXPECT_EQ(before, "C:\\Program Files\\App");
  auto q = Questions();
  if (c.Asked) {
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Caption, "Confirm");
    // The question quotes the typed path in brackets exactly as typed.
    EXPECT_EQ(q[0].Text, "Create New Directory for Installation [" + c.Typed + "] ?");
  } else {
    EXPECT_TRUE(q.empty());
  }
  // After Yes the destination is the typed text as it stands. In CaseOnlyChangeAsksYes that is
  // "c:\program files\app", even though it differs from before only in case.
  EXPECT_EQ(after, c.Changed ? c.Typed : before);
  EXPECT_EQ(presetAgain, after);
  // The dialog only changes the destination and creates no folder, even after Yes.
  EXPECT_FALSE(NativeFileSys().DirectoryExists(c.Typed)) << "nothing is created here";
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, BrowseAnswers,
    ::testing::Values(AnswerCase{"CaseOnlyChangeAsksYes", "c:\\program files\\app", true, ui::BoxAnswer::Yes, true,
                                 true},
                      AnswerCase{"NewPathYes", "D:\\Games\\Zub", true, ui::BoxAnswer::Yes, true, true},
                      AnswerCase{"NewPathNo", "D:\\Games\\Zub", true, ui::BoxAnswer::No, true, false},
                      AnswerCase{"CancelAsksNothing", "D:\\Games\\Zub", false, ui::BoxAnswer::Yes, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BrowseTest, DoubleClickedFolderBecomesTheDestination) {
  NativeFileSys().MakeDirectory(root / "App");
  NativeFileSys().MakeDirectory(root / "App\\Beta");
  NativeFileSys().MakeDirectory(root / "App\\Alpha");
  Load("[Setup - Main]\r\nInstall Dir=App\r\n");
  // Points the root at the temporary directory, so Install Dir=App resolves to the App folder made
  // above and the list opens there.
  main->RootDir = root.Path() + "\\";
  std::string listed, edit, opened, summary;
  std::vector<std::string> items;
  Show([&](InstallWizard& z) {
    z.nextButton.Click();
    Browse(z, [&](DestinationDialog& d) {
      listed = d.directoryList.Directory();
      edit = d.locationEdit.Text();
      items = d.directoryList.Items.Lines();
      // The first Levels lines of the list are the path from the drive root. The subfolders follow
      // in sorted order, so index levels is Alpha and levels+1 is Beta, although Beta was made
      // first.
      int levels = d.directoryList.Levels();
      d.directoryList.SetItemIndex(levels + 1);  // Beta (after Alpha)
      d.directoryList.DblClick();
      opened = d.locationEdit.Text();
      Ok(d);
    });
    z.nextButton.Click();  // folders: the summary takes the new destination
    summary = z.summary.Lines[1];
  });
  // Compared without regard to case, since the list may give the path in its own case.
  EXPECT_TRUE(SameText(listed, root / "App"));
  EXPECT_EQ(edit, listed) << "locationEdit takes the list's form of the path";
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2], "Alpha");
  EXPECT_EQ(items.back(), "Beta");
  EXPECT_EQ(opened, listed + "\\Beta");
  auto q = Questions();
  // Beta exists, yet a question still comes because the path differs from the destination. If more
  // than one question comes, the first one's text is printed.
  ASSERT_EQ(q.size(), 1u) << (q.size() > 1 ? q[0].Text : "");
  EXPECT_EQ(q[0].Text, "Create New Directory for Installation [" + opened + "] ?");
  EXPECT_EQ(summary, "  " + opened);
}

TEST_F(BrowseTest, DirectoryListPathLinesOpenTheirLevel) {
  NativeFileSys().MakeDirectory(root / "Top");
  NativeFileSys().MakeDirectory(root / "Top\\Mid");
  // Works on the dialog's list directly, without showing the wizard or the dialog.
  ui::TDirectoryListBox& list = forms->Dialog->directoryList;
  list.SetDirectory(root / "Top\\Mid");
  int changes = 0;
  auto previous = list.OnDirectoryChange;
  // Chains to the handler already set, so the dialog still updates its location edit while the
  // test counts the changes.
  list.OnDirectoryChange = [&] {
    ++changes;
    previous();
  };
  int levels = list.Levels();
  // With no subfolders in Mid, the list holds only the path lines, and the last of them is Mid
  // itself.
  EXPECT_EQ(list.Items.Count(), levels) << "Mid holds no folders";
  EXPECT_EQ(list.Items[levels - 1], "Mid");
  // The drive root is three characters, as in "C:\".
  EXPECT_EQ(list.Items[0].size(), 3u) << "the first line is the drive root";
  // levels-2 is the line just above Mid, which is Top. A double click opens it and raises exactly
  // one change.
  list.SetItemIndex(levels - 2);
  list.DblClick();
  EXPECT_TRUE(SameText(list.Directory(), root / "Top"));
  EXPECT_EQ(forms->Dialog->locationEdit.Text(), list.Directory());
  EXPECT_EQ(changes, 1);
  // A missing folder throws and leaves the list where it was, with the drive box still on the
  // list's drive.
  EXPECT_THROW(list.SetDirectory(root / "Top\\Missing"), ui::EDirectoryListError);
  EXPECT_TRUE(SameText(list.Directory(), root / "Top"));
  EXPECT_EQ(forms->Dialog->driveBox.Drive(), list.Drive());
}

TEST_F(BrowseTest, DriveSelectorShowsThatDrivesLastFolder) {
  NativeFileSys().MakeDirectory(root / "Here");
  DestinationDialog& d = *forms->Dialog;
  char home = root.Path()[0];
  // Another drive (Wine maps Z: to the host's root), visited at its root.
  char other = home == 'Z' ? 'C' : 'Z';
  // This visit makes the other drive's root the folder to come back to on that drive.
  d.directoryList.SetDirectory(std::string(1, other) + ":\\");
  d.directoryList.SetDirectory(root / "Here");
  EXPECT_EQ(d.driveBox.Drive(), home);
  // Choosing the other drive in the drive box reopens its last folder, and the edit follows.
  d.driveBox.SetDrive(other);
  EXPECT_EQ(d.directoryList.Directory(), std::string(1, other) + ":\\");
  EXPECT_EQ(d.locationEdit.Text(), d.directoryList.Directory());
  // Back on the home drive, the list returns to the last folder visited there, not to the drive
  // root.
  d.driveBox.SetDrive(home);
  EXPECT_TRUE(SameText(d.directoryList.Directory(), root / "Here"));
}

TEST_F(BrowseTest, DialogTexts) {
  DestinationDialog& d = *forms->Dialog;
  EXPECT_EQ(d.Caption(), "Select Directory");
  EXPECT_EQ(d.ClientWidth(), 238);
  EXPECT_EQ(d.ClientHeight(), 296);
  // The hint lines are compared word for word, so any change to their wording or spelling fails
  // this test.
  EXPECT_EQ(d.hintText.Lines.Lines(),
            (std::vector<std::string>{"Double click on directory to open folder or type ",
                                      "directory location in box bellow.", "",
                                      "if directory does not exists it will automaticaly be", "created."}));
  // Replaced before each showing; until then the shell's Program Files folder.
  EXPECT_EQ(d.locationEdit.Text(), ProgramFilesFolder());
  EXPECT_TRUE(d.okButton.Default());
}

}  // namespace
}  // namespace zub::testing
