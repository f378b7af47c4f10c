// The diagnostic channel: TRACE and OutputDebugStringA reach stderr only when VIMBRA_TRACE is
// set, each call's text whole, even from several threads at once.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {
struct ProbeRun {
    std::string err;
    int status = -1;
};
// Runs the probe with the environment prefix given and returns what it wrote to stderr.
ProbeRun runProbe(const std::string& env) {
    std::string cmd = env + " " + std::string(VP_TRACE_PROBE) + " 2>&1 >/dev/null";
    ProbeRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.err.append(buf.data(), n);
    r.status = pclose(p);
    return r;
}
} // namespace

TEST(Trace, StderrOnlyWithVimbraTraceAndEachLineWhole) {
    const std::string longLine = "long " + std::string(3000, 'x') + "\n";
    struct Case {
        const char* env;
        bool traced;
    } cases[] = {
        {"env -u VIMBRA_TRACE", false}, {"env VIMBRA_TRACE=1", true}, {"env VIMBRA_TRACE=", true}};
    for (const Case& c : cases) {
        ProbeRun r = runProbe(c.env);
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << c.env;
        bool room = r.err.find("No room to drag the x-splitter bar\n") != std::string::npos;
        EXPECT_EQ(room, c.traced) << c.env << "\n" << r.err.substr(0, 400);
        EXPECT_EQ(r.err.find("formatted trace 42\n") != std::string::npos, c.traced) << c.env;
        EXPECT_EQ(r.err.find(longLine) != std::string::npos, c.traced) << c.env;
        // Each thread's lines arrive whole and in their order, whatever else is on stderr.
        int next[2] = {0, 0};
        std::istringstream lines(r.err);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("thread ", 0) != 0)
                continue;
            int t = line[7] == 'a' ? 0 : 1;
            std::string expect = std::string("thread ") + line[7] + " line " +
                                 std::to_string(next[t]) + " " + std::string(60, line[7]);
            EXPECT_EQ(line, expect) << c.env;
            ++next[t];
        }
        EXPECT_EQ(next[0], c.traced ? 200 : 0) << c.env;
        EXPECT_EQ(next[1], c.traced ? 200 : 0) << c.env;
    }
}
