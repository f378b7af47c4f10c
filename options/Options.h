// The settings beyond Settings.dat (whose 24 bytes never change): a small text file of
// sections and "key=value" lines beside it (docs/options-file.md). For now it holds each
// recordings folder's clock correction and recorder time zone; the view's and the exports'
// settings join it as sections of their own. The main window reads it once at start-up
// and writes it whole whenever a setting changes (COptionsFile); the recording clock reads
// and sets a folder's settings (GetFolderClock, SetFolderClock). What this version does not
// know (keys, sections, values it cannot read) is kept as it stands, so that a file written
// by a later version loses nothing when an earlier one changes a setting. The file on disk:
// OptionsFile.h.
#pragma once

#include "recording/ClockText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a recordings folder's recorder clock is set to be.
struct FolderClock {
    int64_t iErrorMs = 0; // how far the recorder's clock is ahead (+) or behind (-)
    RecorderZone zone;    // the zone the recorder names its files in

    bool operator==(const FolderClock&) const = default;
};

struct OptionsEntry {
    std::string stKey;
    std::string stValue; // as meant, escapes undone

    bool operator==(const OptionsEntry&) const = default;
};

struct OptionsSection {
    std::string stName; // "" for the lines before the first section
    std::vector<OptionsEntry> entries;

    const std::string* Find(std::string_view stKey) const;
    void Set(const std::string& stKey, const std::string& stValue);
    void Remove(std::string_view stKey);

    bool operator==(const OptionsSection&) const = default;
};

// What reading a text found beyond the settings it holds.
struct OptionsParseReport {
    int nBadLines = 0;   // not a comment, a section or key=value, or too long
    int nBadFolders = 0; // [folder] sections without a usable path, dropped whole
};

class COptions {
public:
    // The longest file read, and written: about ten thousand folders' settings.
    static constexpr size_t kMaxBytes = 1024 * 1024;
    // The longest line read: a path of 4096 bytes, every byte escaped.
    static constexpr size_t kMaxLineBytes = 4 * 4096 + 64;

    // The file's text read leniently: a bad line is skipped and the rest still read; [folder]
    // sections for one path are merged, later lines winning.
    static COptions FromText(std::string_view text, OptionsParseReport* pReport = nullptr);
    // The whole file as it is written: a comment, the top-level lines, then each section.
    std::string ToText() const;

    // The folder's settings (a canonical absolute path); a setting that is absent or whose
    // value cannot be read has its default (no error, the machine's zone).
    FolderClock GetFolderClock(const std::string& stFolder) const;
    // Sets them; the defaults remove the folder's keys, and a section left empty goes.
    void SetFolderClock(const std::string& stFolder, const FolderClock& clock);

    // A setting of a section that the file holds once ("view", "export"; "" for the top
    // level), as the view's and the exports' settings will be kept: its value as written,
    // null when absent. Setting "" removes it, and a section left empty goes.
    const std::string* FindValue(std::string_view stSection, std::string_view stKey) const;
    void SetValue(const std::string& stSection, const std::string& stKey,
                  const std::string& stValue);

    bool operator==(const COptions&) const = default;

private:
    OptionsSection* FindFolder(const std::string& stFolder);
    const OptionsSection* FindFolder(const std::string& stFolder) const;

    // [0] is the top-level section, always there.
    std::vector<OptionsSection> m_Sections{OptionsSection{}};
};
