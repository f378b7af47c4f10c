// The options file's text: reading it leniently, writing it whole, and the folders' settings.
#include "options/Options.h"

#include <algorithm>
#include <iterator>

namespace {

// Several sections may carry this name, one per recordings folder; the path key inside tells them
// apart.
constexpr const char* kFolderSection = "folder";
constexpr const char* kPathKey = "path";
constexpr const char* kClockErrorKey = "clock-error";
constexpr const char* kZoneKey = "recorder-zone";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Keys and section names: lower-case letters, digits and hyphens, so that hand editing
// cannot make two spellings of one name.
bool IsName(std::string_view s) {
    // A header such as [Folder] is therefore a bad line, not another spelling of [folder].
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Takes both letter cases, for hand-edited files, though Escape writes lower case. Returns -1 for
// anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "\\" and "\xHH" undone; false for any other escape, a raw control byte or a NUL.
bool Unescape(std::string_view s, std::string& out) {
    // On failure out may hold the part read so far, so a caller must discard it.
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t')
            return false;
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < s.size() && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 &&
                   HexDigit(s[i + 3]) >= 0) {
            // \x41 gives 4 * 16 + 1 = 65, the letter A. The step of 3 below plus the loop's own
            // lands just after the escape.
            const int v = HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]);
            if (v == 0)
                return false;
            out += static_cast<char>(v);
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// Paths may hold any byte but NUL: control bytes, the backslash and blanks at either end
// (which reading trims) are written as escapes, everything else as it is.
std::string Escape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Reading trims blanks before it undoes escapes, so " a b" is written as \x20a b and gets
        // its first blank back; the inner one needs no escape.
        const bool bEdgeBlank = IsBlank(s[i]) && (i == 0 || i + 1 == s.size());
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || bEdgeBlank) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Null stands for a section without a path key. Relative paths are refused, as folders are looked
// up by absolute path.
bool IsUsableFolderPath(const std::string* pPath) {
    return pPath != nullptr && !pPath->empty() && (*pPath)[0] == '/' &&
           pPath->find('\0') == std::string::npos;
}

} // namespace

// The pointer refers into entries, so it must not be used after Set adds an entry or Remove takes
// one out.
const std::string* OptionsSection::Find(std::string_view stKey) const {
    for (const OptionsEntry& entry : entries)
        if (entry.stKey == stKey)
            return &entry.stValue;
    return nullptr;
}

// Changing a key leaves it at its place, so the file's order stays stable; new keys go to the end.
// This also keeps keys unique within a section.
void OptionsSection::Set(const std::string& stKey, const std::string& stValue) {
    for (OptionsEntry& entry : entries)
        if (entry.stKey == stKey) {
            entry.stValue = stValue;
            return;
        }
    entries.push_back({stKey, stValue});
}

void OptionsSection::Remove(std::string_view stKey) {
    std::erase_if(entries, [&](const OptionsEntry& entry) { return entry.stKey == stKey; });
}

// Works in two passes: the lines are first gathered into sections, then the folder sections are
// checked and merged. The checking has to wait because a section's path may come after its other
// keys.
COptions COptions::FromText(std::string_view text, OptionsParseReport* pReport) {
    OptionsParseReport report;
    // Starting with the nameless top-level section gives lines before the first header a home and
    // makes sections.back() valid from the start.
    std::vector<OptionsSection> sections{OptionsSection{}};
    // After a section header that cannot be read, its lines belong to no known section.
    bool bSkipping = false;
    while (!text.empty()) {
        const size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(nEnd == std::string_view::npos ? text.size() : nEnd + 1);
        // Accepts files saved with Windows line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) {
            ++report.nBadLines;
            continue;
        }
        line = Trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            // A lone "[" has no closing bracket and "[]" gives an empty name; both fail IsName.
            // The next readable header ends the skipping.
            const std::string_view name =
                line.back() == ']' ? Trimmed(line.substr(1, line.size() - 2)) : std::string_view{};
            bSkipping = !IsName(name);
            if (bSkipping)
                ++report.nBadLines;
            else
                sections.push_back({std::string(name), {}});
            continue;
        }
        // The first = splits the line, so a value may itself contain that character.
        const size_t nEq = line.find('=');
        const std::string_view key = Trimmed(line.substr(0, nEq));
        std::string value;
        // A value that would be written longer than a line may be (raw tabs become escapes)
        // would not read back: it is no value either.
        if (bSkipping || nEq == std::string_view::npos || !IsName(key) ||
            !Unescape(Trimmed(line.substr(nEq + 1)), value) ||
            key.size() + 1 + Escape(value).size() > kMaxLineBytes) {
            ++report.nBadLines;
            continue;
        }
        // Where a key is repeated in a section, the later line wins.
        sections.back().Set(std::string(key), value);
    }

    COptions options;
    options.m_Sections = {std::move(sections[0])};
    for (size_t i = 1; i < sections.size(); ++i) {
        OptionsSection& section = sections[i];
        if (section.stName != kFolderSection) {
            options.m_Sections.push_back(std::move(section));
            continue;
        }
        const std::string* pPath = section.Find(kPathKey);
        if (!IsUsableFolderPath(pPath)) {
            ++report.nBadFolders;
            continue;
        }
        // The later section's entries are set into the earlier one, which keeps its place. Two
        // sections for /rec, one with clock-error and one with recorder-zone, become one holding
        // both.
        if (OptionsSection* pSame = options.FindFolder(*pPath)) {
            for (const OptionsEntry& entry : section.entries)
                pSame->Set(entry.stKey, entry.stValue);
        } else {
            options.m_Sections.push_back(std::move(section));
        }
    }
    if (pReport != nullptr)
        *pReport = report;
    return options;
}

std::string COptions::ToText() const {
    std::string text = "# Vimbra's settings beyond Settings.dat, written by the program whenever "
                       "one changes (docs/options-file.md).\n";
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        const OptionsSection& section = m_Sections[i];
        // The top-level entries have no header and must come first; after a header they would be
        // read back as part of that section.
        if (i != 0)
            text += "\n[" + section.stName + "]\n";
        for (const OptionsEntry& entry : section.entries)
            text += entry.stKey + "=" + Escape(entry.stValue) + "\n";
    }
    return text;
}

// Compares paths byte for byte, so the caller must always pass the same form of a path. The
// pointer is good until a section is added or erased.
OptionsSection* COptions::FindFolder(const std::string& stFolder) {
    for (size_t i = 1; i < m_Sections.size(); ++i) {
        const std::string* pPath = m_Sections[i].Find(kPathKey);
        if (m_Sections[i].stName == kFolderSection && pPath != nullptr && *pPath == stFolder)
            return &m_Sections[i];
    }
    return nullptr;
}

const OptionsSection* COptions::FindFolder(const std::string& stFolder) const {
    // The cast is sound because the non-const overload changes nothing; it just returns a mutable
    // pointer.
    return const_cast<COptions*>(this)->FindFolder(stFolder);
}

const std::string* COptions::FindValue(std::string_view stSection, std::string_view stKey) const {
    for (const OptionsSection& section : m_Sections)
        if (section.stName == stSection)
            return section.Find(stKey);
    return nullptr;
}

void COptions::SetValue(const std::string& stSection, const std::string& stKey,
                        const std::string& stValue) {
    auto it = std::find_if(m_Sections.begin(), m_Sections.end(),
                           [&](const OptionsSection& s) { return s.stName == stSection; });
    if (stValue.empty()) {
        if (it == m_Sections.end())
            return;
        it->Remove(stKey);
        // The top-level section stays even when empty, since the rest of the class relies on it
        // being at index 0.
        if (it->entries.empty() && it != m_Sections.begin())
            m_Sections.erase(it);
        return;
    }
    if (it == m_Sections.end()) {
        m_Sections.push_back({stSection, {}});
        // push_back may move the whole vector, so the iterator has to be taken anew.
        it = std::prev(m_Sections.end());
    }
    it->Set(stKey, stValue);
}

// Each setting falls back by itself: an unreadable clock error leaves 0 but does not stop the zone
// from being read.
FolderClock COptions::GetFolderClock(const std::string& stFolder) const {
    FolderClock clock;
    const OptionsSection* pSection = FindFolder(stFolder);
    if (pSection == nullptr)
        return clock;
    if (const std::string* pError = pSection->Find(kClockErrorKey))
        if (const auto iError = ParseClockError(*pError))
            clock.iErrorMs = *iError;
    // An empty value would read as UTC: it is no zone.
    if (const std::string* pZone = pSection->Find(kZoneKey); pZone != nullptr && !pZone->empty())
        if (const auto nOffset = ParseUtcOffset(*pZone))
            clock.zone = RecorderZone{false, *nOffset};
    return clock;
}

void COptions::SetFolderClock(const std::string& stFolder, const FolderClock& clock) {
    OptionsSection* pSection = FindFolder(stFolder);
    if (pSection == nullptr) {
        // The path goes in at once, because a folder section without it would be dropped at the
        // next reading.
        m_Sections.push_back({kFolderSection, {{kPathKey, stFolder}}});
        pSection = &m_Sections.back();
    }
    // Defaults are stored as absent keys, and keys unknown here are left alone.
    if (clock.iErrorMs != 0)
        pSection->Set(kClockErrorKey, FormatClockError(clock.iErrorMs));
    else
        pSection->Remove(kClockErrorKey);
    if (!clock.zone.bMachine)
        pSection->Set(kZoneKey, FormatUtcOffset(clock.zone.nOffsetMinutes));
    else
        pSection->Remove(kZoneKey);
    // A folder with nothing set but its path is no setting.
    if (pSection->entries.size() == 1)
        std::erase_if(m_Sections, [&](const OptionsSection& s) { return &s == pSection; });
}
