#include "NameTime.h"

#include <cstdio>
#include <vector>

namespace {

// The patterns recorders name their files with: Y M D h m s stand for one digit each, every
// other character for itself. Each may be followed by ".mmm" milliseconds.
constexpr std::string_view kPatterns[] = {
    "YYYYMMDDhhmmss",      "YYYYMMDD_hhmmss",     "YYYYMMDD-hhmmss",
    "YYYY-MM-DD_hh-mm-ss", "YYYY-MM-DD hh.mm.ss", "YYYY-MM-DD_hh.mm.ss",
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsField(char c) {
    return c == 'Y' || c == 'M' || c == 'D' || c == 'h' || c == 'm' || c == 's';
}

// The pattern read at name[pos..], or nothing where it does not stand there.
std::optional<NameTimeMatch> MatchAt(std::string_view name, size_t pos, std::string_view pattern) {
    if (name.size() - pos < pattern.size())
        return std::nullopt;
    NameTimeMatch m;
    int* fields[128] = {};
    fields[size_t{'Y'}] = &m.time.nYear;
    fields[size_t{'M'}] = &m.time.nMonth;
    fields[size_t{'D'}] = &m.time.nDay;
    fields[size_t{'h'}] = &m.time.nHour;
    fields[size_t{'m'}] = &m.time.nMinute;
    fields[size_t{'s'}] = &m.time.nSecond;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i], c = name[pos + i];
        if (IsField(p)) {
            if (!IsDigit(c))
                return std::nullopt;
            *fields[static_cast<unsigned char>(p)] =
                *fields[static_cast<unsigned char>(p)] * 10 + (c - '0');
        } else if (c != p) {
            return std::nullopt;
        }
    }
    size_t end = pos + pattern.size();
    if (end + 4 <= name.size() && name[end] == '.' && IsDigit(name[end + 1]) &&
        IsDigit(name[end + 2]) && IsDigit(name[end + 3]) &&
        (end + 4 == name.size() || !IsDigit(name[end + 4]))) {
        m.time.nMillisecond =
            (name[end + 1] - '0') * 100 + (name[end + 2] - '0') * 10 + (name[end + 3] - '0');
        m.bMilliseconds = true;
        end += 4;
    } else if (end < name.size() && IsDigit(name[end])) {
        // Part of a longer run of digits: some other number, not a time.
        return std::nullopt;
    }
    m.nPos = pos;
    m.nLen = end - pos;
    return m;
}

// Every place a pattern stands in the name, whether or not its date is real.
std::vector<NameTimeMatch> Candidates(std::string_view name) {
    std::vector<NameTimeMatch> found;
    for (size_t pos = 0; pos < name.size(); ++pos) {
        if (!IsDigit(name[pos]) || (pos > 0 && IsDigit(name[pos - 1])))
            continue;
        for (std::string_view pattern : kPatterns) {
            if (auto m = MatchAt(name, pos, pattern)) {
                found.push_back(*m);
                pos += m->nLen - 1;
                break;
            }
        }
    }
    return found;
}

} // namespace

bool IsValidCivilTime(const CivilTime& t) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.nYear < 1970 || t.nYear > 2199 || t.nMonth < 1 || t.nMonth > 12 || t.nDay < 1)
        return false;
    bool leap = (t.nYear % 4 == 0 && t.nYear % 100 != 0) || t.nYear % 400 == 0;
    int days = kDays[t.nMonth - 1] + (t.nMonth == 2 && leap ? 1 : 0);
    return t.nDay <= days && t.nHour >= 0 && t.nHour < 24 && t.nMinute >= 0 && t.nMinute < 60 &&
           t.nSecond >= 0 && t.nSecond < 60 && t.nMillisecond >= 0 && t.nMillisecond < 1000;
}

std::optional<NameTimeMatch> FindNameTime(std::string_view fileName) {
    std::vector<NameTimeMatch> found = Candidates(fileName);
    if (found.size() != 1 || !IsValidCivilTime(found[0].time))
        return std::nullopt;
    return found[0];
}

std::string FormatNameTime(const CivilTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d.%03d", t.nYear, t.nMonth,
                  t.nDay, t.nHour, t.nMinute, t.nSecond, t.nMillisecond);
    return text;
}

std::string NameWithTime(std::string_view fileName, const CivilTime& t) {
    std::vector<NameTimeMatch> found = Candidates(fileName);
    std::string stamp = FormatNameTime(t);
    if (found.empty()) {
        size_t dot = fileName.rfind('.');
        if (dot == std::string_view::npos || dot == 0)
            dot = fileName.size();
        return std::string(fileName.substr(0, dot)) + "_" + stamp +
               std::string(fileName.substr(dot));
    }
    // The first place takes the new time; any further one goes, so that the name is not
    // ambiguous when read back.
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        out.append(fileName.substr(from, found[i].nPos - from));
        if (i == 0)
            out += stamp;
        from = found[i].nPos + found[i].nLen;
    }
    out.append(fileName.substr(from));
    return out;
}
