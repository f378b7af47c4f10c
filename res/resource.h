// Numbers of the program's resources, controls and commands. The resources themselves are
// described in Resources.cpp; the program's folders refer to them by these names.
#pragma once

// Dialog templates, menus, pictures.
#define IDD_VIMBRA_DIALOG 102
#define IDR_MAINFRAME 128 // the application icon
#define IDR_MAIN_MENU 130
#define IDB_SPLITTER 132 // one grey pixel, shown by the splitter bar's control

// Controls of the main window.
#define IDC_SLIDER 1008
#define IDC_VIDEO 1009
#define IDC_SPLITTER 1012

// Menu commands.
#define ID_FILE_OPEN_MEDIA 32772
#define ID_FILE_CLOSE_MEDIA 32774
#define ID_FILE_EXIT 32777
#define ID_VIEW_PLAYLIST 32785
#define ID_VIEW_3X4 32795
