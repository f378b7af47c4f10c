// Reading back what the fake decoder libraries (FakeDecoder.cpp) were asked to do. Each
// call is one line "<module> <entry point> <field>=<value> ...", for example
//   Tarnwell.so FileOpen path="/tmp/a b.mpg" video=2a main=1c rect=0,0,640,480 one=1 ...
// Handles are written in hex (FormatHandle), paths between quotes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vimbra::test {

struct FakeCall {
    std::string stModule; // "Tarnwell.so", "zelkor.so"
    std::string stEntry;  // "FileOpen", "Play", ...
    std::map<std::string, std::string> fields;

    const std::string& operator[](const std::string& stName) const;
};

// Every call logged in the file, in order; an absent file is an empty log.
std::vector<FakeCall> ReadFakeLog(const std::string& stPath);

// Only the entry point names, "Tarnwell.so:FileOpen"-style when bWithModule.
std::vector<std::string> FakeCallNames(const std::vector<FakeCall>& calls,
                                       bool bWithModule = false);

// A handle as the fakes log it.
std::string FormatHandle(const void* p);

} // namespace vimbra::test
