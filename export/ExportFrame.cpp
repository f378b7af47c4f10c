// "Запись > Экспорт кадра...": the picture shown as the recording's own PNG (and the view's,
// where the window shows something else), with the sidecar saying where it came from and
// the folder's SHA256SUMS, put in place by CExportCommit.
#include "app/VimbraDlg.h"

#include "export/ClipExportDlg.h"
#include "export/ExportCommit.h"
#include "export/ExportText.h"
#include "recording/InfoDlg.h"
#include "res/Texts.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// "/a/b.png" gives "/a" and "b.png" gives ".". For "/b.png" the result is empty, which
// CExportCommit still joins to "/b.png".
std::string FolderOf(const std::string& stPath) {
    const size_t slash = stPath.rfind('/');
    return slash == std::string::npos ? std::string(".") : stPath.substr(0, slash);
}

std::string NameOf(const std::string& stPath) {
    const size_t slash = stPath.rfind('/');
    return slash == std::string::npos ? stPath : stPath.substr(slash + 1);
}

int64_t NowUtcMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Only the plus has to be added, since to_string writes the minus itself: 10 gives "brightness
// +10", -5 gives "brightness -5".
std::string Signed(const char* pszName, int iValue) {
    return std::string(pszName) + (iValue > 0 ? " +" : " ") + std::to_string(iValue);
}

} // namespace

// Offers the folder of the last export unless it is gone or is the one in m_stClockFolder, then
// HOME, then the root. The error_code overload keeps is_directory from throwing on a folder that
// cannot be examined.
std::string CVimbraDlg::ExportStartFolder() const {
    std::error_code ec;
    if (!m_stExportFolder.empty() && std::filesystem::is_directory(m_stExportFolder, ec) &&
        CanonicalFolderOf(m_stExportFolder + "/x") != m_stClockFolder)
        return m_stExportFolder;
    const char* pszHome = std::getenv("HOME");
    return pszHome != nullptr && *pszHome != '\0' ? pszHome : "/";
}

namespace {

// A start time taken from the file name brings its own zone; with another source the folder's
// setting decides.
RecorderZone RecorderZoneOf(const CRecordingClock& clock, const FolderClock& folder) {
    return clock.GetSource() == ClockSource::FileName ? clock.GetStart().zone : folder.zone;
}

} // namespace

// Gives nothing when the clock has no recorder time for iMs; callers pass that on to
// DefaultExportBase as it is.
std::optional<CivilTime> CVimbraDlg::RecorderCivilTime(int64_t iMs) const {
    const FolderClock folder =
        m_stClockFolder.empty() ? FolderClock{} : m_Options.Get().GetFolderClock(m_stClockFolder);
    const std::optional<int64_t> iUtc = m_RecordingClock.RecorderTimeMs(iMs);
    if (!iUtc)
        return std::nullopt;
    return UtcMsToCivil(*iUtc, RecorderZoneOf(m_RecordingClock, folder));
}

ExportClockFacts CVimbraDlg::ClockFactsAt(int64_t iMs) const {
    const FolderClock folder =
        m_stClockFolder.empty() ? FolderClock{} : m_Options.Get().GetFolderClock(m_stClockFolder);
    ExportClockFacts c;
    c.zone = RecorderZoneOf(m_RecordingClock, folder);
    c.bKnown = m_RecordingClock.IsKnown();
    // Both times are dereferenced without a check, so this relies on IsKnown meaning that they
    // have values. When it is false only the zone and bKnown are filled in.
    if (c.bKnown) {
        c.iRecorderUtcMs = *m_RecordingClock.RecorderTimeMs(iMs);
        // Recorder time minus shown time: a recorder reading 10:00:05 where 10:00:00 is shown
        // gives +5000.
        c.iCorrectionMs = c.iRecorderUtcMs - *m_RecordingClock.ShownTimeMs(iMs);
        c.stSource = ClockSourceText(m_RecordingClock.GetSource());
    }
    return c;
}

// The entry points are optional, so a decoder library may lack the table or just this function;
// either one makes the command unavailable.
BOOL CVimbraDlg::CanExportFrame() const {
    if ((m_nState != STATE_PLAYING && m_nState != STATE_PAUSED) || m_pDecoder == nullptr)
        return FALSE;
    const OptionalEntryPoints* pEntries = OptionalEntriesOf(m_pDecoder);
    return pEntries != nullptr && pEntries->DLL_ExportPicture != nullptr;
}

// Runs in a fixed order: pause, ask for a name, hash a large source, write the pictures as
// temporaries, collect the facts, write the sidecar, commit. Each return after the commit object
// exists and before Commit succeeds lets its destructor remove the files added so far.
void CVimbraDlg::OnExportFrame() {
    if (!CanExportFrame())
        return;
    // Paused, so that the picture exported is the one shown when the command was given.
    if (m_nState == STATE_PLAYING)
        DoPause();
    DecoderTagBlock tag{0, 1};
    // Serves only the suggested name, with a negative answer raised to 0. The sidecar uses the
    // time the library reports for the picture it wrote.
    const int32_t iPlayedMs =
        std::max(0, CallEntry(*m_pDecoder, &DecoderLibrary::DLL_GetPlayedFileTime, tag));
    const std::string stSource = m_stOpenPath.str();
    const std::string stBase =
        DefaultExportBase(NameOf(stSource), RecorderCivilTime(iPlayedMs), iPlayedMs);

    // Kept in a named variable because m_ofn stores only the pointer, which must stay valid
    // through DoModal.
    const std::string stStart = ExportStartFolder();
    const std::string stDefault = stBase + ".png";
    CFileDialog dlg(FALSE, "png", stDefault.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    ResText(IDS_EXPORT_PNG_FILTER), this);
    dlg.m_ofn.lpstrTitle = ResText(IDS_EXPORT_FRAME_TITLE);
    dlg.m_ofn.lpstrInitialDir = stStart.c_str();
    if (dlg.DoModal() != IDOK)
        return;
    std::string stChosen = dlg.GetPathName().str();
    // The extension is cut off because the rest names several files: "cam.png" leads to cam.png,
    // cam.txt and perhaps cam_view.png.
    if (stChosen.size() > 4 && stChosen.compare(stChosen.size() - 4, 4, ".png") == 0)
        stChosen.resize(stChosen.size() - 4);
    const std::string stFolder = FolderOf(stChosen);
    const std::string stName = NameOf(stChosen);
    // Remembered before anything is written, so even a failed export decides where the next dialog
    // opens.
    m_stExportFolder = stFolder;

    std::string stFailed;
    auto fail = [&](const std::string& stWhat) {
        MessageBox((ResText(IDS_EXPORT_FAILED) + stWhat).c_str(), ResText(IDS_EXPORT_CAPTION),
                   MB_ICONWARNING);
    };
    // Messages are still handled while the file dialog is open, so the recording may have been
    // closed since the first check.
    if (m_nState == STATE_CLOSED || m_pDecoder == nullptr)
        return fail("запись закрыта");
    const DecoderEntryPoint pfnExport = OptionalEntriesOf(m_pDecoder)->DLL_ExportPicture;
    // The source's hash first, on a progress dialog's thread where it is not kept yet and the
    // recording is large enough to take a while (a gigabyte takes seconds); a cancel then
    // leaves nothing written. A small one is hashed below without a dialog flashing up.
    constexpr std::uintmax_t kHashedInPlaceBytes = 64u << 20;
    std::error_code ecSize;
    // On an error file_size returns the largest value, which passes the size test, so !ecSize is
    // needed to keep the dialog away. Such a source is reported further down, where its size and
    // hash are read again.
    if (std::filesystem::file_size(stSource, ecSize) > kHashedInPlaceBytes && !ecSize &&
        !m_SourceHashes.Known(stSource)) {
        // The null entry point selects the mode that only hashes. The result is not taken from
        // here but asked of m_SourceHashes later.
        CClipExportDlg hashing(*this,
                               CClipExportDlg::Job{nullptr, stSource, {}, 0, 0, &m_SourceHashes});
        if (hashing.DoModal() != IDOK)
            return;
        // IDOK only means that the work was not cancelled; an unreadable source shows as an empty
        // hash.
        if (hashing.GetResult().stSourceSha256.empty())
            return fail("чтение " + stSource);
    }

    CExportCommit commit(stFolder);
    commit.RemoveLeftovers();
    // Has the library write one picture to its temporary path, then measures, hashes and registers
    // it. The block's pszPath points into a local string, so after the return callers may use only
    // its other fields.
    auto writePicture = [&](const std::string& stFile, int32_t nKind,
                            PictureExportBlock& block) -> std::optional<ExportedFile> {
        const std::string stPart = commit.PartPath(stFile);
        block = PictureExportBlock{};
        block.tag = {0, 1};
        block.pszPath = stPart.c_str();
        block.nKind = nKind;
        if (pfnExport(&block) != DECODER_OK)
            return std::nullopt;
        std::error_code ec;
        const auto nSize = std::filesystem::file_size(stPart, ec);
        const std::string stSha = Sha256OfFile(stPart, &KeepHashing);
        // Added whatever the hash gave, so that a failure removes the file with the rest.
        commit.AddWritten(stFile, static_cast<int64_t>(nSize), stSha);
        // A failed file_size would otherwise put a size of -1 into the sidecar.
        if (ec || stSha.empty())
            return std::nullopt;
        return ExportedFile{stFile, static_cast<int64_t>(nSize), stSha};
    };

    FrameExportFacts facts;
    facts.stProgram = "Vimbra " VIMBRA_VERSION;
    facts.iExportUtcMs = NowUtcMs();
    PictureExportBlock picture{};
    const std::optional<ExportedFile> own =
        writePicture(stName + ".png", EXPORT_PICTURE_RECORDING, picture);
    if (!own)
        return fail("запись " + stName + ".png");
    facts.picture = *own;
    facts.iPictureMs = picture.iTimeMs;
    facts.iPictureNumber = picture.iPicture;

    // What the window showed, as examine/ knows it.
    const CSize size = VideoClientSize();
    // Rounded to the nearest percent: a scale of 1.254 gives "125%".
    if (m_Zoom.IsZoomed())
        facts.view.stZoom =
            std::to_string(static_cast<int>(std::lround(m_Zoom.ScaleFor(size.cx, size.cy) * 100))) +
            "%";
    if (IsAdjusted()) {
        static const char* const kNames[4] = {"brightness", "contrast", "saturation", "gamma"};
        std::string st;
        // Zero values are left out: {10, 0, -5, 0} gives "brightness +10, saturation -5". The
        // names must stay in the order of m_aiAdjust.
        for (int i = 0; i < 4; ++i)
            if (m_aiAdjust[i] != 0)
                st += (st.empty() ? "" : ", ") + Signed(kNames[i], m_aiAdjust[i]);
        facts.view.stAdjustments = st;
    }
    facts.view.stDeinterlacing = IsShownDeinterlaced() ? "on" : "off";
    // The second picture is written only when the view differs from the recording's own. If it
    // fails, the whole export is given up, the first picture included.
    if (facts.view.Differs()) {
        PictureExportBlock view{};
        facts.viewPicture = writePicture(stName + "_view.png", EXPORT_PICTURE_VIEW, view);
        if (!facts.viewPicture)
            return fail("запись " + stName + "_view.png");
    }

    facts.source.stPath = stSource;
    std::error_code ec;
    facts.source.nSize = static_cast<int64_t>(std::filesystem::file_size(stSource, ec));
    facts.source.stSha256 = m_SourceHashes.Get(stSource, &KeepHashing, &Sha256OfFile);
    if (ec || facts.source.stSha256.empty())
        return fail("чтение " + stSource);
    // Taken at the exported picture's own time, which can differ from the played time read at the
    // start.
    facts.clock = ClockFactsAt(facts.iPictureMs);

    const std::string stSidecar = stName + ".txt";
    // Built once all facts are in. The same string is written and hashed, so the sidecar's line in
    // SHA256SUMS matches its bytes.
    const std::string stText = FrameSidecarText(facts);
    if (!commit.AddText(stSidecar, stText, Sha256OfText(stText)))
        return fail("запись " + stSidecar);
    if (!commit.Commit(&stFailed))
        return fail(stFailed);
}
