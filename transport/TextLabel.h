// A line of status text on a black rectangle, painted straight onto its host window (no
// window of its own). The main window holds three: time, state and speed. For now the
// labels are not created and paint nothing; the black strip they sit in is painted by the
// main window.
#pragma once

class CTextLabel {};
