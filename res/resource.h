// Numbers of the program's resources, controls and commands. The resources themselves are
// described in Resources.cpp; the program's folders refer to them by these names.
#pragma once

// Dialog templates, menus, pictures.
#define IDD_VIMBRA_DIALOG 102
#define IDR_MAINFRAME 128 // the application icon
#define IDB_BUTTONS 129   // the button bar's image strip: eleven 18 x 18 images on magenta
#define IDR_MAIN_MENU 130
#define IDD_PLAYLIST 131
#define IDB_SPLITTER 132 // one grey pixel, shown by the splitter bar's control
#define IDR_PLAYLIST_MENU 133

// Controls of the main window.
#define IDC_SLIDER 1008
#define IDC_VIDEO 1009
#define IDC_SPLITTER 1012

// Controls of the playlist pane.
#define IDC_PLAYLIST 1013

// Buttons of the button bar (commands).
#define ID_BTN_PLAY 1001
#define ID_BTN_PAUSE 1002
#define ID_BTN_STOP 1003
#define ID_BTN_SPEED_DOWN 1004
#define ID_BTN_SPEED_UP 1005
#define ID_BTN_STEP_BACK 1006
#define ID_BTN_STEP_FORWARD 1007
#define ID_BTN_SAVE_FRAME 1010
#define ID_BTN_PRINT_FRAME 1011
#define ID_BTN_SOUND 1014

// Menu commands.
#define ID_FILE_OPEN_MEDIA 32772
#define ID_FILE_CLOSE_MEDIA 32774
#define ID_FILE_EXIT 32777
#define ID_VIEW_PLAYLIST 32785
#define ID_VIEW_3X4 32795

// The playlist pane's context menu.
#define ID_PLAYLIST_ADD_FILES 32787
#define ID_PLAYLIST_ADD_FOLDER 32791
#define ID_PLAYLIST_REMOVE 32792
#define ID_PLAYLIST_CLEAR 32793
#define ID_PLAYLIST_CLOSE 32797
