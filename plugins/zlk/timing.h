// The timing check of a recording: where its pictures' times, in decode order, are not
// regular. The judge is shared by both decoder plug-ins (their DLL_CheckTiming) and the
// zlk tool (zlk check), which is built without the plug-ins: hence it lives here.
#pragma once

#include "zlk.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zlk {

struct TimingFinding {
    enum class Kind { Gap = 1, Repeat = 2, Backward = 3 }; // as DecoderOptional.h's
    Kind kind = Kind::Gap;
    int64_t positionUs = 0; // the picture's time from the first picture's
    int64_t lengthUs = 0;   // a gap: from the picture before to this one; back: how far
    int64_t picture = 0;    // in decode order, from 0
};

// Takes the pictures' times one by one, in decode order.
class TimingJudge {
public:
    // Findings beyond maxKept are counted, not kept.
    TimingJudge(int64_t framePeriodUs, size_t maxKept = 1'000'000);

    void add(int64_t timeUs);
    // A picture whose time is not known (a packet without one): counted, and the next timed
    // picture is due a period later for it.
    void addUntimed() {
        ++m_pictures;
        if (m_any)
            ++m_untimed;
    }

    int64_t framePeriodUs() const { return m_periodUs; }
    int64_t firstUs() const { return m_firstUs; } // the first picture's own time
    int64_t pictures() const { return m_pictures; }
    int64_t found() const { return m_found; }
    const std::vector<TimingFinding>& findings() const { return m_kept; }
    int64_t longestGapUs() const { return m_longestUs; }
    int64_t longestGapAtUs() const { return m_longestAtUs; }

private:
    void note(TimingFinding::Kind kind, int64_t timeUs, int64_t lengthUs);

    int64_t m_periodUs;
    size_t m_maxKept;
    bool m_any = false;
    int64_t m_firstUs = 0, m_lastUs = 0;
    int64_t m_pictures = 0, m_found = 0, m_untimed = 0;
    int64_t m_longestUs = 0, m_longestAtUs = 0;
    std::vector<TimingFinding> m_kept;
};

// The share done so far (0..1000); true cancels.
using TimingProgress = std::function<bool(int permille)>;

enum class TimingResult { Done, Cancelled, NotOpened };

// Judges a zlk file's video pictures from every record header, without reading a payload,
// by the header's frame period. On NotOpened, err says why (as Reader::open) and judge is
// null.
TimingResult checkZlkTiming(const std::string& path, std::unique_ptr<TimingJudge>& judge,
                            const TimingProgress& progress, OpenError& err);

} // namespace zlk
