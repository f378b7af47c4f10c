#include "recording/ProbeCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The library is asked again only when the file changed; an answer of none is kept too.
TEST(ProbeCache, AsksOncePerUnchangedFile) {
    const fs::path folder = fs::temp_directory_path() / ("probecache." + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string stFile = (folder / "a.zlk").string();
    std::ofstream(stFile) << "0123";

    int nAsked = 0;
    bool bAnswers = true;
    const CProbeCache::Probe probe = [&](const std::string&) -> std::optional<MediaInfo> {
        ++nAsked;
        if (!bAnswers)
            return std::nullopt;
        MediaInfo info{};
        info.iLengthMs = 1000 * nAsked;
        return info;
    };
    CProbeCache cache;
    ASSERT_TRUE(cache.Get(stFile, probe));
    EXPECT_EQ(cache.Get(stFile, probe)->iLengthMs, 1000);
    EXPECT_EQ(nAsked, 1);

    // The same size, another time: asked again.
    fs::last_write_time(stFile, fs::last_write_time(stFile) + std::chrono::seconds(5));
    EXPECT_EQ(cache.Get(stFile, probe)->iLengthMs, 2000);
    // Grown in place (a recording still being written), the time kept.
    const auto when = fs::last_write_time(stFile);
    std::ofstream(stFile, std::ios::app) << "45";
    fs::last_write_time(stFile, when);
    bAnswers = false;
    EXPECT_FALSE(cache.Get(stFile, probe));
    EXPECT_FALSE(cache.Get(stFile, probe));
    EXPECT_EQ(nAsked, 3);

    // A path that is not there costs the library nothing.
    EXPECT_FALSE(cache.Get((folder / "gone.zlk").string(), probe));
    EXPECT_EQ(nAsked, 3);
    fs::remove_all(folder);
}

} // namespace
