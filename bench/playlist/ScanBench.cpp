// How long adding a folder tree to the playlist takes, as a ratio to `find DIR -type f` over
// the same tree in the same run, and how long the filled list then takes to show; at 5,000,
// 10,000 and 20,000 files (half of them recordings), so that growth beyond linear shows.
//   vimbra-bench-playlist-scan [--runs N]
#include "DecoderScenario.h"
#include "ModalRun.h"

#include <winapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// nFiles files in folders of 100 two levels deep, every other one a recording.
void MakeTree(const fs::path& root, int nFiles) {
    for (int i = 0; i < nFiles; ++i) {
        const fs::path dir =
            root / ("day" + std::to_string(i / 1000)) / ("hour" + std::to_string((i / 100) % 10));
        if (i % 100 == 0)
            fs::create_directories(dir);
        std::ofstream(dir / ("cam" + std::to_string(i) + (i % 2 ? ".txt" : ".mpg"))) << 'x';
    }
}

double TimeFind(const fs::path& root) {
    const std::string cmd = "find '" + root.string() + "' -type f > /dev/null";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "find failed\n");
    return Seconds(t0);
}

struct ScanTimes {
    double scan = 0, show = 0;
    int listed = 0;
};

ScanTimes TimeScan(const fs::path& root) {
    ScanTimes times;
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        dlg.m_PlayList.ClearList();
        Settle();
        auto t0 = Clock::now();
        dlg.m_PlayList.ScanFolder(root.string().c_str());
        times.scan = Seconds(t0);
        t0 = Clock::now();
        dlg.m_PlayList.UpdateWindow();
        Settle();
        times.show = Seconds(t0);
        times.listed = dlg.m_PlayList.m_List.GetItemCount();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.m_nWatchdogMs = 600000;
    dlg.Run();
    return times;
}

} // namespace

int main(int argc, char** argv) {
    int nRuns = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs")
            nRuns = std::max(1, std::atoi(argv[i + 1]));
    VpInitialize(argc, argv);
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    std::printf("%8s %8s %10s %10s %8s %10s\n", "files", "listed", "find (s)", "scan (s)",
                "scan/find", "show (s)");
    double perFileSmall = 0;
    for (int nFiles : {5000, 10000, 20000}) {
        const fs::path root = fs::path(scenario.Folder()) / ("tree" + std::to_string(nFiles));
        MakeTree(root, nFiles);
        std::vector<double> finds, scans, shows;
        int nListed = 0;
        // Interleaved, so that both see the same cache and load.
        for (int r = 0; r < nRuns; ++r) {
            finds.push_back(TimeFind(root));
            const ScanTimes t = TimeScan(root);
            scans.push_back(t.scan);
            shows.push_back(t.show);
            nListed = t.listed;
        }
        const double find = Median(finds), scan = Median(scans), show = Median(shows);
        std::printf("%8d %8d %10.4f %10.4f %8.2f %10.4f\n", nFiles, nListed, find, scan,
                    scan / find, show);
        if (nFiles == 5000)
            perFileSmall = scan / nFiles;
        else
            std::printf("         scan time per file against 5,000 files: %.2f\n",
                        (scan / nFiles) / perFileSmall);
    }
    return 0;
}
