// The program's texts that the user meets outside its dialog templates and menus (which
// Resources.cpp holds): titles, the message boxes, the status labels, the tooltips, the
// dialogs' titles and filters and the printed document's name. Looked up by the ids of
// resource.h, as a string table is; called by every folder that shows one.
#pragma once

#include "afx.h"

// The text with the id; empty for an id the table does not hold.
LPCSTR ResText(UINT nID);
