// Saving and printing the picture shown, with fake decoder libraries: the name it is saved under,
// what the save dialog asks, the questions before anything is replaced, and that no capture is lost
// or left behind: a cancelled dialog, an empty capture and a failed move each end cleanly.
#include "CaptureSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vimbra::test;

TEST(FrameSavePath, AppendsBmpUnlessTheLastDotEndsAShortExtension) {
    struct Case {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/shots/cam1", "/shots/cam1.bmp"},
        {"/shots/cam1.jpg", "/shots/cam1.jpg"},
        {"/shots/cam1.jpeg", "/shots/cam1.jpeg.bmp"},
        {"/my.shots/cam1", "/my.shots/cam1.bmp"},
        {"/shots/cam1.bmp", "/shots/cam1.bmp"},
        {"/shots/cam1.", "/shots/cam1."},
        {"/shots/.x", "/shots/.x"},
        {"/shots/Кадр 1", "/shots/Кадр 1.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameSavePath(c.chosen).str(), c.saved) << c.chosen;
}

// The printed picture's place on pages of the given printable size, in dots: ten times enlarged
// at 250, 370 where the page holds it with those margins repeated on the far sides, else all
// of it scaled down.
TEST(FramePrintRect, TheWholePictureStaysOnThePage) {
    struct Case {
        const char* page;
        int cx, cy;
        CRect expected;
    } cases[] = {
        {"A4 at 600 dpi", 4758, 6816, CRect(250, 370, 3770, 3250)},
        {"just large enough", 4020, 3620, CRect(250, 370, 3770, 3250)},
        {"A4 at 300 dpi", 2379, 3408, CRect(148, 219, 148 + 2083, 219 + 1704)},
        {"A4 landscape at 300 dpi: the height limits", 3408, 2379,
         CRect(164, 243, 164 + 2313, 243 + 1893)},
        {"no page", 0, 0, CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const CRect rc = FramePrintRect(c.cx, c.cy);
        EXPECT_EQ(rc, c.expected) << c.page << ": " << rc.left << "," << rc.top << " " << rc.Width()
                                  << "x" << rc.Height();
        EXPECT_LE(rc.right, c.cx) << c.page;
        EXPECT_LE(rc.bottom, c.cy) << c.page;
    }
}

// The dialog's request, and the picture under the name the rule gives, the temporary folder
// left empty: while playing and while paused.
TEST(SaveFrame, SavesThePictureUnderTheChosenName) {
    for (PlayState setup : {PlayState::Playing, PlayState::Paused}) {
        CaptureScenario s;
        const std::string stShots = s.Dir("shots");
        struct Case {
            std::string chosen, saved;
        } cases[] = {{stShots + "/cam1", stShots + "/cam1.bmp"},
                     {stShots + "/cam1.jpg", stShots + "/cam1.jpg"},
                     {stShots + "/cam1.jpeg", stShots + "/cam1.jpeg.bmp"},
                     {s.Dir("my.shots") + "/cam1", s.Folder() + "/my.shots/cam1.bmp"}};
        const std::string stCwd = s.Folder();
        RunPlayer(s, setup, [&](TestVimbraDlg& dlg) {
            for (const Case& c : cases) {
                s.ui.answers = {c.chosen};
                Command(dlg, ID_BTN_SAVE_FRAME);
                EXPECT_TRUE(IsBitmapFile(c.saved)) << c.chosen;
                EXPECT_EQ(s.TempFiles(), std::vector<std::string>{}) << c.chosen;
                EXPECT_EQ(s.ui.dialogs.size(), 1u);
                EXPECT_EQ(s.ui.boxes.size(), 0u);
                EXPECT_EQ(WorkingFolder(), stCwd) << "the working directory is put back";
                s.ui.dialogs.clear();
            }
            EXPECT_EQ(dlg.m_nState, setup == PlayState::Playing ? STATE_PLAYING : STATE_PAUSED);
        });
        ASSERT_EQ(s.ui.seen.size(), 4u);
        const DialogSeen& d = s.ui.seen[0];
        EXPECT_TRUE(d.bSave);
        EXPECT_EQ(d.stTitle, "Save Bitmap File...");
        EXPECT_EQ(d.filters, (std::vector<std::pair<std::string, std::string>>{
                                 {"Bitmap Files (*.bmp)", "*.bmp"}, {"All Files (*.*)", "*.*;"}}));
        EXPECT_EQ(d.nFlags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
                  (DWORD)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
        EXPECT_EQ(d.stDefExt, "");
        EXPECT_EQ(d.stInitialFile, "");
        // One capture per command, into a fresh temporary file bmpXXXX.tmp.
        std::vector<std::string> paths = s.CapturePaths();
        ASSERT_EQ(paths.size(), 4u);
        for (const std::string& p : paths)
            EXPECT_TRUE(IsTempName(s, p)) << p;
    }
}

TEST(SaveFrame, ReplacesAnExistingFileOnlyAfterTheQuestion) {
    CaptureScenario s;
    const std::string stTarget = s.Folder() + "/shot.bmp";
    RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) {
        // The dialog's own question, answered No: the dialog comes back, then Cancel.
        WriteText(stTarget, "old");
        s.ui.answers = {stTarget, ""};
        s.ui.replies = {IDNO};
        Command(dlg, ID_BTN_SAVE_FRAME);
        EXPECT_EQ(ReadText(stTarget), "old");
        EXPECT_EQ(s.ui.dialogs.size(), 2u);
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});

        s.ui.Clear();
        s.ui.answers = {stTarget};
        s.ui.replies = {IDYES};
        Command(dlg, ID_BTN_SAVE_FRAME);
        EXPECT_TRUE(IsBitmapFile(stTarget));
        ASSERT_EQ(s.ui.boxes.size(), 1u);
        EXPECT_EQ(s.ui.boxes[0].nType, (UINT)(MB_YESNO | MB_ICONWARNING));
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
    });
}

TEST(SaveFrame, CancelLeavesNoTemporaryFile) {
    CaptureScenario s;
    RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) {
        const std::string stCwd = WorkingFolder();
        s.ui.answers = {""};
        Command(dlg, ID_BTN_SAVE_FRAME);
        EXPECT_EQ(s.ui.dialogs.size(), 1u);
        EXPECT_EQ(s.CapturePaths().size(), 1u);
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
        EXPECT_EQ(s.ui.boxes.size(), 0u);
        EXPECT_EQ(WorkingFolder(), stCwd);
    });
}

// Stopped or with no file, and with a library that has no CaptureBitmap, the buttons do
// nothing: no capture, no temporary file, no dialog.
TEST(SaveFrame, NothingWhileStoppedOrWithoutCapture) {
    struct Case {
        FakeVariant variant;
        PlayState setup;
    } cases[] = {{FakeVariant::All, PlayState::Stopped},
                 {FakeVariant::All, PlayState::Closed},
                 {FakeVariant::Some, PlayState::Playing},
                 {FakeVariant::Some, PlayState::Paused}};
    for (const Case& c : cases) {
        CaptureScenario s(c.variant);
        RunPlayer(s, c.setup, [&](TestVimbraDlg& dlg) {
            s.ui.answers = {s.Folder() + "/x.bmp"};
            s.scenario.ClearCalls();
            for (UINT nID : CaptureCommands())
                Command(dlg, nID);
            EXPECT_EQ(FakeCallNames(s.scenario.Calls()), std::vector<std::string>{});
        });
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{}) << SetupName(c.setup);
        EXPECT_EQ(s.ui.seen.size(), 0u) << SetupName(c.setup);
        EXPECT_EQ(s.ui.nPrintDialogs, 0) << SetupName(c.setup);
        EXPECT_EQ(s.ui.boxes.size(), 0u) << SetupName(c.setup);
        EXPECT_FALSE(FileExists(s.Folder() + "/x.bmp"));
    }
}

// The temporary folder on another file system than the chosen folder (tmpfs here).
TEST(SaveFrame, MovesAcrossFileSystems) {
    CaptureScenario s(FakeVariant::All, "/dev/shm");
    if (!s.TempOnOtherFileSystem())
        GTEST_SKIP() << "/dev/shm is no other file system here";
    const std::string stTarget = s.Folder() + "/cam1.bmp";
    WriteText(stTarget, "old");
    RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) {
        s.ui.answers = {stTarget};
        s.ui.replies = {IDYES};
        Command(dlg, ID_BTN_SAVE_FRAME);
    });
    EXPECT_TRUE(IsBitmapFile(stTarget));
    EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
    EXPECT_EQ(s.ui.boxes.size(), 1u); // only the dialog's question
}

// A saved frame is an ordinary file: new, it has the mode the user's umask gives (not the
// temporary capture's private one); replacing a file, it keeps that file's mode. Also when the
// temporary folder is on another file system.
static void CheckSavedModes(CaptureScenario& s, const char* pszWhere) {
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        const std::string stCase = std::string(pszWhere) + ", umask " + std::to_string(mask);
        const std::string stNew = s.Folder() + "/new" + std::to_string(mask) + ".bmp";
        const std::string stOld = s.Folder() + "/old" + std::to_string(mask) + ".bmp";
        WriteText(stOld, "old");
        chmod(stOld.c_str(), 0640);
        const mode_t saved = umask(mask);
        RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) {
            s.ui.answers = {stNew};
            Command(dlg, ID_BTN_SAVE_FRAME);
            s.ui.answers = {stOld};
            s.ui.replies = {IDYES};
            Command(dlg, ID_BTN_SAVE_FRAME);
        });
        umask(saved);
        ASSERT_TRUE(IsBitmapFile(stNew)) << stCase;
        ASSERT_TRUE(IsBitmapFile(stOld)) << stCase;
        struct stat st {};
        ASSERT_EQ(stat(stNew.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << stCase;
        ASSERT_EQ(stat(stOld.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode_t(0640)) << stCase;
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{}) << stCase;
    }
}

TEST(SaveFrame, TheSavedFileHasTheUmasksModeOrTheReplacedFilesMode) {
    {
        CaptureScenario s;
        CheckSavedModes(s, "temporary folder beside");
    }
    CaptureScenario s(FakeVariant::All, "/dev/shm");
    if (s.TempOnOtherFileSystem())
        CheckSavedModes(s, "temporary folder on another file system");
}

// A move that fails (here: the folder went away) tells the user, and the capture stays in the
// temporary folder, where the box says it is.
TEST(SaveFrame, AFailedMoveIsReportedAndKeepsTheCapture) {
    CaptureScenario s;
    RunPlayer(s, PlayState::Paused, [&](TestVimbraDlg& dlg) {
        s.ui.answers = {s.Folder() + "/gone/cam1.bmp"};
        Command(dlg, ID_BTN_SAVE_FRAME);
        const std::vector<std::string> kept = s.TempFiles();
        ASSERT_EQ(kept.size(), 1u);
        const std::string stKept = s.TempFolder() + "/" + kept[0];
        EXPECT_TRUE(IsBitmapFile(stKept));
        ASSERT_EQ(s.ui.boxes.size(), 1u);
        EXPECT_EQ(s.ui.boxes[0].stText,
                  "Не удалось сохранить кадр\nКадр остался во временном файле " + stKept);
        EXPECT_EQ(s.ui.boxes[0].stCaption, "Ошибка");
        EXPECT_EQ(s.ui.boxes[0].nType & MB_ICONMASK, (UINT)MB_ICONWARNING);
        EXPECT_EQ(s.ui.boxes[0].hOwner, dlg.GetSafeHwnd());
    });
}

// The dialog asked about "cam1"; the frame goes to "cam1.bmp", which exists: the program asks
// about that name too. No replaces nothing and deletes the capture.
TEST(SaveFrame, AsksBeforeReplacingTheNameWithBmpAdded) {
    struct Case {
        int nReply;
        bool bReplaced;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const Case& c : cases) {
        CaptureScenario s;
        const std::string stTyped = s.Folder() + "/cam1", stSaved = stTyped + ".bmp";
        WriteText(stSaved, "old");
        RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) {
            s.ui.answers = {stTyped};
            s.ui.replies = {c.nReply};
            Command(dlg, ID_BTN_SAVE_FRAME);
            ASSERT_EQ(s.ui.boxes.size(), 1u);
            EXPECT_NE(s.ui.boxes[0].stText.find(stSaved), std::string::npos)
                << s.ui.boxes[0].stText;
            EXPECT_EQ(s.ui.boxes[0].nType & MB_TYPEMASK, (UINT)MB_YESNO);
            EXPECT_EQ(s.ui.boxes[0].hOwner, dlg.GetSafeHwnd());
        });
        EXPECT_EQ(IsBitmapFile(stSaved), c.bReplaced);
        EXPECT_EQ(ReadText(stSaved) == "old", !c.bReplaced);
        EXPECT_FALSE(FileExists(stTyped));
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
    }
}

// A library that wrote nothing: no dialog, no file replaced, the warning, nothing left behind.
TEST(SaveFrame, AnEmptyCaptureSavesNothing) {
    for (const char* pszMode : {"empty", "missing"}) {
        CaptureScenario s;
        const std::string stTarget = s.Folder() + "/shot.bmp";
        WriteText(stTarget, "old");
        setenv("VIMBRA_FAKE_CAPTURE", pszMode, 1);
        RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) {
            s.ui.answers = {stTarget};
            s.ui.replies = {IDYES};
            Command(dlg, ID_BTN_SAVE_FRAME);
        });
        unsetenv("VIMBRA_FAKE_CAPTURE");
        EXPECT_EQ(s.ui.seen.size(), 0u) << pszMode;
        ASSERT_EQ(s.ui.boxes.size(), 1u) << pszMode;
        EXPECT_EQ(s.ui.boxes[0].stText, "Не удалось сохранить кадр");
        EXPECT_EQ(s.ui.boxes[0].stCaption, "Ошибка");
        EXPECT_EQ(ReadText(stTarget), "old");
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{}) << pszMode;
    }
}

// The tests' CUPS server does not exist: there is no default printer, and printing shows
// nothing at all, captures once and leaves nothing behind.
TEST(PrintFrame, WithoutADefaultPrinterNothingShows) {
    CaptureScenario s;
    RunPlayer(s, PlayState::Paused, [&](TestVimbraDlg& dlg) {
        const std::string stCwd = WorkingFolder();
        Command(dlg, ID_BTN_PRINT_FRAME);
        EXPECT_EQ(s.CapturePaths().size(), 1u);
        EXPECT_EQ(s.ui.nPrintDialogs, 0);
        EXPECT_EQ(s.ui.boxes.size(), 0u);
        EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
        EXPECT_EQ(WorkingFolder(), stCwd);
        EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
    });
}

TEST(PrintFrame, AnEmptyCapturePrintsNothing) {
    CaptureScenario s;
    setenv("VIMBRA_FAKE_CAPTURE", "empty", 1);
    RunPlayer(s, PlayState::Playing, [&](TestVimbraDlg& dlg) { Command(dlg, ID_BTN_PRINT_FRAME); });
    unsetenv("VIMBRA_FAKE_CAPTURE");
    ASSERT_EQ(s.ui.boxes.size(), 1u);
    EXPECT_EQ(s.ui.boxes[0].stText, "Не удалось сохранить кадр");
    EXPECT_EQ(s.ui.nPrintDialogs, 0);
    EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
}
