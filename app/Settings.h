// Settings.dat: the main window's geometry and three view options from one run to the next,
// a fixed record of 24 little-endian bytes in the program's folder. Read by the main window's
// initialisation and written by its destruction (CVimbraDlg::ReadSettings, WriteSettings).
#pragma once

#include "afx.h"

#include <array>
#include <cstddef>

struct SettingsRecord {
    RECT rcPos{};            // the window's restored rectangle
    BOOL bMaximized = FALSE; // shown maximised
    int iPlayListWidth = 0;  // the playlist pane's width in pixels
    BOOL bShowPlayList = TRUE;
    BOOL b3x4 = FALSE;
    BOOL bSound = FALSE;
};

constexpr size_t kSettingsBytes = 24;

// The record as stored: rcPos at 0, bMaximized at 16, iPlayListWidth at 17, then
// bShowPlayList, b3x4 and bSound at 21, 22 and 23, each flag written as 0 or 1.
std::array<BYTE, kSettingsBytes> EncodeSettings(const SettingsRecord& record);
// FALSE, leaving record as it was, when fewer than 24 bytes arrived: a short or damaged file
// applies nothing.
BOOL DecodeSettings(const BYTE* pBytes, size_t nBytes, SettingsRecord& record);
