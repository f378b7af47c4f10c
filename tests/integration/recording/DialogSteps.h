// What the tests of the "Запись" popup's dialogs share with the fake libraries: a day's two fake
// recordings in a recordings folder and the machine in Moscow; running checks inside the
// dialogs is ModalSteps.h's.
#pragma once

#include "ModalSteps.h"
#include "PlayerSteps.h"

#include "MachineZone.h"
#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vimbra::test {

// a.zlk starts 20.12.2026 14:00:00.000 in Moscow, b.zlk 14:05:00.000; 90 s each.
inline constexpr const char* kInfoA = "start=1797764400000 length=90000 pictures=2250";
inline constexpr const char* kInfoB = "start=1797764700000 length=90000";

struct Day {
    Day() : scenario(FakeVariant::Info, FakeVariant::Info) {
        scenario.SetMediaInfo("a.zlk", kInfoA);
        scenario.SetMediaInfo("b.zlk", kInfoB);
        std::filesystem::create_directories(scenario.Path("rec"));
        stA = scenario.MakeFile("rec/a.zlk", 100000);
        stB = scenario.MakeFile("rec/b.zlk");
    }
    MachineZone zone{kMoscow};
    DecoderScenario scenario;
    std::string stA, stB;
};

inline std::vector<std::string> Seeks(const DecoderScenario& scenario) {
    std::vector<std::string> seeks;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_SetPlayedFileTime")
            seeks.push_back(call["ms"]);
    return seeks;
}

} // namespace vimbra::test
