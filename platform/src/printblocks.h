// The print dialogs' global memory blocks (DEVMODE, DEVNAMES) without the dialog: what the
// backend's print dialog and page setup hand back, and read from a request. Internal to
// libvimbra-platform. Any thread (each block is the caller's).
#pragma once

#include "winapi.h"

#include <string>

namespace vp {

// The printer a device names (device mode) block names; empty when none or too small.
std::string nameInDevNames(HGLOBAL h);
std::string nameInDevMode(HGLOBAL h);
// A device mode for this printer, copies and orientation.
void fillDevMode(DEVMODEA& dm, const std::string& name, int copies, bool landscape);
// The caller's device mode block filled in place when it is one, else a new one; null when no
// memory.
HGLOBAL devModeBlock(HGLOBAL given, const std::string& name, int copies, bool landscape);
// A device names block and its strings: driver ("CUPS"), device, output port ("cups:" and the
// name); null for a name too long for its offsets.
HGLOBAL devNamesBlock(const std::string& name, bool isDefault);

} // namespace vp
