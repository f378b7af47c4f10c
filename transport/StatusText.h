// The texts of the status labels that follow from numbers: the clock (whole seconds as
// hh:mm:ss, hours not limited to two digits) and the speed step. Used by the main window's
// transport and file operations.
#pragma once

#include "afx.h"

// "%.2d:%.2d:%.2d" of the hours, minutes and seconds in iSeconds (not below 0).
CString FormatClock(int iSeconds);
// "x1" for normal speed, "x2".."x16" for the faster steps 1..4, "/2".."/16" for -1..-4.
CString SpeedText(int iSpeed);
