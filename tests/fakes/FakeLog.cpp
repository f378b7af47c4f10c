/*
 * Turns the text log of fake decoder calls into records a test can query by field name.
 * ReadFakeLog cuts each line at its first two blanks into module and entry point, and ParseFields
 * stores the rest in the call's map. FakeCallNames and FormatHandle give tests plain strings to
 * compare with those records.
 */
#include "FakeLog.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vimbra::test {

// Throws on a missing field, where std::map's own operator[] would insert an empty one.
const std::string& FakeCall::operator[](const std::string& stName) const {
    auto it = fields.find(stName);
    if (it == fields.end())
        throw std::out_of_range(stEntry + " has no field " + stName);
    return it->second;
}

namespace {

// "name=value" pairs separated by blanks; a quoted value may hold blanks and escapes.
void ParseFields(const std::string& st, size_t i, FakeCall& call) {
    while (i < st.size()) {
        while (i < st.size() && st[i] == ' ')
            ++i;
        size_t eq = st.find('=', i);
        if (eq == std::string::npos)
            return;
        std::string stName = st.substr(i, eq - i);
        std::string stValue;
        i = eq + 1;
        if (i < st.size() && st[i] == '"') {
            for (++i; i < st.size() && st[i] != '"'; ++i) {
                // The character after a backslash is taken as it stands: \" does not end the
                // value, and \n gives a plain n.
                if (st[i] == '\\' && i + 1 < st.size())
                    ++i;
                stValue += st[i];
            }
            // Steps over the closing quote; without one, i passes the end and the outer loop
            // stops.
            ++i;
        } else {
            size_t end = st.find(' ', i);
            if (end == std::string::npos)
                end = st.size();
            stValue = st.substr(i, end - i);
            i = end;
        }
        call.fields[stName] = stValue;
    }
}

} // namespace

std::vector<FakeCall> ReadFakeLog(const std::string& stPath) {
    std::vector<FakeCall> calls;
    std::ifstream in(stPath);
    std::string stLine;
    while (std::getline(in, stLine)) {
        size_t a = stLine.find(' ');
        if (a == std::string::npos)
            continue;
        size_t b = stLine.find(' ', a + 1);
        FakeCall call;
        call.stModule = stLine.substr(0, a);
        // For "zelkor.so Play tag=0,1", a is 9 and b is 14, so 4 characters are taken.
        call.stEntry = stLine.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        if (b != std::string::npos)
            ParseFields(stLine, b + 1, call);
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> FakeCallNames(const std::vector<FakeCall>& calls, bool bWithModule) {
    std::vector<std::string> names;
    for (const FakeCall& call : calls)
        names.push_back(bWithModule ? call.stModule + ":" + call.stEntry : call.stEntry);
    return names;
}

std::string FormatHandle(const void* p) {
    char sz[32];
    // Lower-case hex without a 0x prefix; 0x2A gives "2a".
    std::snprintf(sz, sizeof sz, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return sz;
}

} // namespace vimbra::test
