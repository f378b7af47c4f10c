// The program's resources: the dialog templates of the main window and the playlist pane,
// the main menu and the playlist's context menu, and the version block, registered with the
// platform layer at start-up. The icon (vimbra.ico, icon 128), the button images (buttons.bmp,
// bitmap 129) and the splitter's grey pixel (grey.bmp, bitmap 132) are files embedded by the build;
// draw_icons.py and draw_buttons.py draw them. The common-controls manifest has no counterpart
// here: the layer always draws controls in the current widget style (see resources.h). The
// texts shown outside the templates and menus are in Texts.cpp.
#include "res/resource.h"

#include <resources.h>

namespace {

const VP_DLGITEM kMainItems[] = {
    {TRACKBAR_CLASS, "", IDC_SLIDER, 6, 175, 340, 12,
     WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS | TBS_BOTH |
         TBS_ENABLESELRANGE,
     0},
    // The picture: the decoder library draws into it; files may be dropped onto it.
    {"Static", "", IDC_VIDEO, 19, 12, 307, 145, WS_CHILD | WS_VISIBLE,
     WS_EX_STATICEDGE | WS_EX_ACCEPTFILES},
    // Taken over by the splitter, which sizes it into the bar between picture and playlist.
    {"Static", "#132", IDC_SPLITTER, 1, 0, 1, 1, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0},
};

// The playlist: several entries may be selected at once; its one column is never headed.
const VP_DLGITEM kPlayListItems[] = {
    {"SysListView32", "", IDC_PLAYLIST, 9, 9, 105, 176,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_ALIGNLEFT,
     WS_EX_STATICEDGE},
};

// The adjustments: a row each of a name, a trackbar -100..100 and its value, then the buttons.
constexpr DWORD kAdjustLabel = WS_CHILD | WS_VISIBLE;
constexpr DWORD kAdjustValue = WS_CHILD | WS_VISIBLE | SS_RIGHT;
constexpr DWORD kAdjustSlider =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS | TBS_BOTH;
constexpr DWORD kAdjustButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
const VP_DLGITEM kAdjustItems[] = {
    {"Static", "Яркость", 0xFFFF, 7, 10, 56, 8, kAdjustLabel, 0},
    {TRACKBAR_CLASS, "", IDC_ADJUST_BRIGHTNESS, 64, 7, 120, 15, kAdjustSlider, 0},
    {"Static", "0", IDC_ADJUST_BRIGHTNESS_VALUE, 186, 10, 24, 8, kAdjustValue, 0},
    {"Static", "Контраст", 0xFFFF, 7, 30, 56, 8, kAdjustLabel, 0},
    {TRACKBAR_CLASS, "", IDC_ADJUST_CONTRAST, 64, 27, 120, 15, kAdjustSlider, 0},
    {"Static", "0", IDC_ADJUST_CONTRAST_VALUE, 186, 30, 24, 8, kAdjustValue, 0},
    {"Static", "Насыщенность", 0xFFFF, 7, 50, 56, 8, kAdjustLabel, 0},
    {TRACKBAR_CLASS, "", IDC_ADJUST_SATURATION, 64, 47, 120, 15, kAdjustSlider, 0},
    {"Static", "0", IDC_ADJUST_SATURATION_VALUE, 186, 50, 24, 8, kAdjustValue, 0},
    {"Static", "Гамма", 0xFFFF, 7, 70, 56, 8, kAdjustLabel, 0},
    {TRACKBAR_CLASS, "", IDC_ADJUST_GAMMA, 64, 67, 120, 15, kAdjustSlider, 0},
    {"Static", "0", IDC_ADJUST_GAMMA_VALUE, 186, 70, 24, 8, kAdjustValue, 0},
    {"Button", "Сбросить", IDC_ADJUST_RESET, 100, 90, 54, 14, kAdjustButton, 0},
    {"Button", "Закрыть", IDCANCEL, 158, 90, 54, 14, kAdjustButton, 0},
};

// Going to a time: the field takes the whole width, the hint its two lines under it.
const VP_DLGITEM kGoToItems[] = {
    {"Static", "Время:", IDC_GOTO_PROMPT, 7, 9, 30, 8, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {"Edit", "", IDC_GOTO_TIME, 40, 7, 213, 12,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {"Static", "", IDC_GOTO_HINT, 7, 24, 246, 18, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {"Button", "OK", IDOK, 149, 48, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0},
    {"Button", "Отмена", IDCANCEL, 203, 48, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// The recording's information: its facts a line each in a list that scrolls, the folder's
// settings and the start by hand under it, then the background work's progress.
const VP_DLGITEM kInfoItems[] = {
    {"SysListView32", "", IDC_INFO_LIST, 7, 7, 376, 150,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL,
     WS_EX_STATICEDGE},
    {"Static", "Поправка часов:", IDC_INFO_ERROR_LABEL, 7, 166, 78, 8,
     WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {"Edit", "", IDC_INFO_ERROR, 88, 164, 90, 12,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {"Static", "Пояс регистратора:", IDC_INFO_ZONE_LABEL, 7, 182, 78, 8,
     WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {"Edit", "", IDC_INFO_ZONE, 88, 180, 90, 12,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {"Static", "Начало вручную:", IDC_INFO_START_LABEL, 7, 198, 78, 8,
     WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {"Edit", "", IDC_INFO_START, 88, 196, 90, 12,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {"Static", "", IDC_INFO_HINT, 184, 164, 145, 44, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
    {"Button", "Применить", IDC_INFO_APPLY, 333, 164, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {PROGRESS_CLASS, "", IDC_INFO_PROGRESS, 7, 218, 316, 10, WS_CHILD | WS_VISIBLE, 0},
    {"Button", "Остановить", IDC_INFO_STOP_WORK, 329, 216, 54, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {"Button", "Копировать", IDC_INFO_COPY, 7, 240, 60, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {"Button", "Закрыть", IDCANCEL, 323, 240, 60, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

const VP_DLGTEMPLATE kDialogs[] = {
    {IDD_VIMBRA_DIALOG,
     DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
         WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
     WS_EX_APPWINDOW, 0, 0, 350, 199, IDR_MAIN_MENU, "Vimbra", "MS Shell Dlg", 8, kMainItems,
     VP_COUNT(kMainItems)},
    // The pane beside the picture: a control of the main window, shown by it, accepting drops.
    {IDD_PLAYLIST, DS_SETFONT | DS_FIXEDSYS | DS_CONTROL | WS_CHILD | WS_BORDER, WS_EX_ACCEPTFILES,
     0, 0, 123, 198, 0, "", "MS Shell Dlg", 8, kPlayListItems, VP_COUNT(kPlayListItems)},
    // Modeless, beside the main window, which owns it.
    {IDD_ADJUST, DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 40, 40, 219, 111,
     0, "Настройка изображения", "MS Shell Dlg", 8, kAdjustItems, VP_COUNT(kAdjustItems)},
    {IDD_GOTO_TIME,
     DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
     0, 0, 260, 69, 0, "Перейти к времени", "MS Shell Dlg", 8, kGoToItems, VP_COUNT(kGoToItems)},
    {IDD_RECORDING_INFO,
     DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
     0, 0, 390, 261, 0, "Сведения о записи", "MS Shell Dlg", 8, kInfoItems, VP_COUNT(kInfoItems)},
};

const VP_MENUITEM kMainMenu[] = {
    {0, "&Файл", 0, MF_POPUP},
    {1, "&Открыть...", ID_FILE_OPEN_MEDIA, 0},
    {1, "&Закрыть", ID_FILE_CLOSE_MEDIA, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "&Выход", ID_FILE_EXIT, 0},
    {0, "&Вид", 0, MF_POPUP},
    {1, "&Плэйлист", ID_VIEW_PLAYLIST, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "Пропорция &3x4", ID_VIEW_3X4, 0},
    // Examining the picture; the keys after the tab are taken by the main window itself.
    {0, "&Изображение", 0, MF_POPUP},
    {1, "&Увеличить\t+", ID_IMAGE_ZOOM_IN, 0},
    {1, "У&меньшить\t-", ID_IMAGE_ZOOM_OUT, 0},
    {1, "&Весь кадр\t0", ID_IMAGE_ZOOM_WHOLE, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "&Точное увеличение", ID_IMAGE_ZOOM_EXACT, 0},
    {1, "&Сглаженное увеличение", ID_IMAGE_ZOOM_SMOOTH, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "&Настройка изображения...", ID_IMAGE_ADJUST, 0},
    {1, "Устранение &чересстрочности", ID_IMAGE_DEINTERLACE, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "С&ледующий кадр\t.", ID_IMAGE_NEXT_FRAME, 0},
    {1, "&Предыдущий кадр\t,", ID_IMAGE_PREV_FRAME, 0},
    // The recording's own clock and what the file holds.
    {0, "&Запись", 0, MF_POPUP},
    {1, "&Перейти к времени...\tCtrl+G", ID_RECORDING_GOTO, 0},
    {1, "&Сведения о записи...", ID_RECORDING_INFO, 0},
};

const VP_MENUITEM kPlayListMenu[] = {
    {0, "PlayList", 0, MF_POPUP},
    {1, "Добавть файлы...", ID_PLAYLIST_ADD_FILES, 0},
    {1, "Добавть папку...", ID_PLAYLIST_ADD_FOLDER, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "Удалить файлы из списка", ID_PLAYLIST_REMOVE, 0},
    {1, "Очистить список", ID_PLAYLIST_CLEAR, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "Закрыть", ID_PLAYLIST_CLOSE, 0},
};

const VP_MENUTEMPLATE kMenus[] = {
    {IDR_MAIN_MENU, kMainMenu, VP_COUNT(kMainMenu)},
    {IDR_PLAYLIST_MENU, kPlayListMenu, VP_COUNT(kPlayListMenu)},
};

const VP_VERSIONSTRING kVersionStrings[] = {
    {"CompanyName", "Vimbra"},
    {"FileDescription", "Vimbra: player for digital video recorder recordings"},
    {"FileVersion", "1.0.0.1"},
    {"InternalName", "Vimbra"},
    {"OriginalFilename", "Vimbra.exe"},
    {"ProductName", "Vimbra"},
    {"ProductVersion", "1.0.0.1"},
};

const VP_VERSIONINFO kVersion = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, kVersionStrings, VP_COUNT(kVersionStrings)};

const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), kMenus, VP_COUNT(kMenus), &kVersion};

} // namespace

VP_REGISTER_RESOURCES(kResources);
