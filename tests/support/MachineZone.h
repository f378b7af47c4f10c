// The machine's time zone for one test, as a POSIX rule (no time zone database needed): set
// while the object lives, the caller's TZ (or its absence) back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace vimbra::test {

class MachineZone {
public:
    explicit MachineZone(const char* pszRule) {
        const char* psz = std::getenv("TZ");
        m_bHad = psz != nullptr;
        m_stOld = psz ? psz : "";
        setenv("TZ", pszRule, 1);
        tzset();
    }
    ~MachineZone() {
        if (m_bHad)
            setenv("TZ", m_stOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

private:
    bool m_bHad = false;
    std::string m_stOld;
};

// Moscow keeps UTC+3 all year, so that civil times read back plainly.
inline constexpr const char* kMoscow = "MSK-3";

} // namespace vimbra::test
