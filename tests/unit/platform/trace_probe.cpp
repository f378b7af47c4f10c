// A program on the layer's own main() that writes its diagnostics: TRACE from the UI thread
// (short, formatted, longer than the formatting buffer) and OutputDebugStringA from two other
// threads at once, as the plug-ins' threads do.
#include <afx.h>

#include <cstdio>
#include <string>
#include <thread>

class CTraceApp : public CWinApp {
public:
    BOOL InitInstance() override {
        TRACE("No room to drag the x-splitter bar\n");
        TRACE("formatted %s %d\n", "trace", 42);
        TRACE("long %s\n", std::string(3000, 'x').c_str());
        auto writer = [](char name) {
            for (int i = 0; i < 200; ++i) {
                std::string line = std::string("thread ") + name + " line " + std::to_string(i) +
                                   " " + std::string(60, name) + "\n";
                OutputDebugStringA(line.c_str());
            }
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
        printf("done\n");
        return FALSE;
    }
};
CTraceApp theApp;
