// The information dialog's SHA-256 of a file (Sha256OfFile, with its progress calls) against
// `sha256sum` of the same file in the same run, warm cache.
//
//   recording_hash_bench [--dir DIR] [--mb N] [--rounds R]
//
// Writes DIR/recording-hash-bench.bin (N MiB, default 1024), reads it once to warm the cache,
// then times R rounds (default 5) of each in turns, checks that the digests agree, and prints
// the medians and the ratio. The file is removed at the end.
#include "recording/InfoDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Sha256sum(const std::string& stPath) {
    FILE* p = popen(("sha256sum '" + stPath + "'").c_str(), "r");
    if (p == nullptr)
        return {};
    char out[65] = {};
    const size_t n = fread(out, 1, 64, p);
    pclose(p);
    return std::string(out, n);
}

} // namespace

int main(int argc, char** argv) {
    std::string stDir = ".";
    int nMb = 1024, nRounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            stDir = argv[i + 1];
        else if (a == "--mb")
            nMb = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--rounds")
            nRounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string stPath = stDir + "/recording-hash-bench.bin";
    {
        FILE* f = std::fopen(stPath.c_str(), "wb");
        if (f == nullptr)
            return 2;
        std::vector<unsigned char> block(1 << 20);
        unsigned x = 12345;
        for (int i = 0; i < nMb; ++i) {
            for (auto& b : block)
                b = static_cast<unsigned char>((x = x * 1103515245 + 12345) >> 16);
            std::fwrite(block.data(), 1, block.size(), f);
        }
        std::fclose(f);
    }
    Sha256sum(stPath); // warms the cache
    int nCalls = 0;
    const CRecordingWork::Progress progress = [&](int) {
        ++nCalls;
        return true;
    };
    std::vector<double> ours, theirs;
    std::string stOurs, stTheirs;
    for (int r = 0; r < nRounds; ++r) {
        auto t0 = Clock::now();
        stOurs = Sha256OfFile(stPath, progress);
        ours.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        t0 = Clock::now();
        stTheirs = Sha256sum(stPath);
        theirs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::remove(stPath.c_str());
    std::printf("%d MiB: Sha256OfFile %.3f s, sha256sum %.3f s, ratio %.2f (digests %s)\n", nMb,
                Median(ours), Median(theirs), Median(ours) / Median(theirs),
                stOurs == stTheirs ? "agree" : "DIFFER");
    return stOurs == stTheirs ? 0 : 1;
}
