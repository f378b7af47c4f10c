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
#define IDD_ADJUST 140         // "Настройка изображения", modeless
#define IDD_GOTO_TIME 145      // Запись > Перейти к времени...
#define IDD_RECORDING_INFO 146 // Запись > Сведения о записи...
#define IDD_EXPORT_CLIP 147    // Запись > Экспорт фрагмента...: its progress

// Controls of the main window.
#define IDC_SLIDER 1008
#define IDC_VIDEO 1009
#define IDC_SPLITTER 1012

// Controls of the adjustments dialog: a trackbar and its value's text for each adjustment.
#define IDC_ADJUST_BRIGHTNESS 1040
#define IDC_ADJUST_CONTRAST 1041
#define IDC_ADJUST_SATURATION 1042
#define IDC_ADJUST_GAMMA 1043
#define IDC_ADJUST_BRIGHTNESS_VALUE 1044
#define IDC_ADJUST_CONTRAST_VALUE 1045
#define IDC_ADJUST_SATURATION_VALUE 1046
#define IDC_ADJUST_GAMMA_VALUE 1047
#define IDC_ADJUST_RESET 1048

// Controls of the playlist pane.
#define IDC_PLAYLIST 1013

// Controls of the go-to-time dialog.
#define IDC_GOTO_PROMPT 1101
#define IDC_GOTO_TIME 1102
#define IDC_GOTO_HINT 1103

// Controls of the recording's information dialog.
#define IDC_INFO_LIST 1111
#define IDC_INFO_ERROR_LABEL 1112
#define IDC_INFO_ERROR 1113
#define IDC_INFO_ZONE_LABEL 1114
#define IDC_INFO_ZONE 1115
#define IDC_INFO_START_LABEL 1116
#define IDC_INFO_START 1117
#define IDC_INFO_HINT 1118
#define IDC_INFO_APPLY 1119
#define IDC_INFO_PROGRESS 1120
#define IDC_INFO_STOP_WORK 1121
#define IDC_INFO_COPY 1122

// Controls of the clip export's progress dialog.
#define IDC_EXPORT_TEXT 1130
#define IDC_EXPORT_PROGRESS 1131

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
// The "Изображение" popup.
#define ID_IMAGE_ZOOM_IN 32840
#define ID_IMAGE_ZOOM_OUT 32841
#define ID_IMAGE_ZOOM_WHOLE 32842
#define ID_IMAGE_ZOOM_EXACT 32843
#define ID_IMAGE_ZOOM_SMOOTH 32844
#define ID_IMAGE_ADJUST 32845
#define ID_IMAGE_DEINTERLACE 32846
#define ID_IMAGE_NEXT_FRAME 32847
#define ID_IMAGE_PREV_FRAME 32848
// The recording's popup.
#define ID_RECORDING_GOTO 32850
#define ID_RECORDING_INFO 32851
// Its export items: the marks, a picture and the span between the marks.
#define ID_RECORDING_MARK_IN 32852
#define ID_RECORDING_MARK_OUT 32853
#define ID_RECORDING_EXPORT_FRAME 32854
#define ID_RECORDING_EXPORT_CLIP 32855

// The playlist pane's context menu.
#define ID_PLAYLIST_ADD_FILES 32787
#define ID_PLAYLIST_ADD_FOLDER 32791
#define ID_PLAYLIST_REMOVE 32792
#define ID_PLAYLIST_CLEAR 32793
#define ID_PLAYLIST_CLOSE 32797

// Texts of the table in Texts.cpp (ResText). A button's tooltip is the text under its command.
#define IDS_APP_TITLE 200       // the main window's title; with a file, followed by " - [name]"
#define IDS_OPEN_FAILED 201     // the one box of a file that does not open
#define IDS_PLAY_FAILED 202     // the box of a library that can no longer play the open file
#define IDS_ERROR_CAPTION 203   // the boxes' caption
#define IDS_OPEN_TITLE 204      // the open dialogs' title
#define IDS_MEDIA_FILES 205     // the open dialogs' filter, before the patterns
#define IDS_TOO_MANY_FILES 206  // a multiple selection that does not fit
#define IDS_FOLDER_TITLE 207    // the folder browser's title
#define IDS_PLAYLIST_COLUMN 208 // the playlist's one column, never shown (no header)
#define IDS_STATE_PLAYING 210   // the state label
#define IDS_STATE_PAUSED 211
#define IDS_STATE_STOPPED 212
#define IDS_SPEED_SLOWEST 220 // the speed label, from "/16" (step -4) to "x16" (step 4)
#define IDS_SPEED_NORMAL 224
#define IDS_SPEED_FASTEST 228
#define IDS_SAVE_TITLE 230 // saving the frame
#define IDS_SAVE_FILTER 231
#define IDS_SAVE_FAILED 232
#define IDS_REPLACE_QUESTION 233 // with the path for %s
#define IDS_SAVE_CAPTION 234
#define IDS_PRINT_DOCUMENT 235 // the printed document's name
#define IDS_CAPTURE_KEPT 236   // after IDS_SAVE_FAILED, before the kept capture's path
#define IDS_PRINT_FAILED 237
#define IDS_CLOCK_FROM_HEADER 240 // the recording clock's sources, as its tooltip names them
#define IDS_CLOCK_FROM_NAME 241
#define IDS_CLOCK_MANUAL 242
#define IDS_CLOCK_CORRECTED 243  // after the clock label's time when a correction applies
#define IDS_CLOCK_TIP_SOURCE 244 // the clock's tooltip, line by line
#define IDS_CLOCK_TIP_RECORDER_ZONE 245
#define IDS_CLOCK_TIP_MACHINE_ZONE 246
#define IDS_CLOCK_TIP_SHOWN_ZONE 247
#define IDS_CLOCK_TIP_START 248
#define IDS_CLOCK_TIP_ERROR 249
#define IDS_CLOCK_TIP_FAST 250
#define IDS_CLOCK_TIP_SLOW 251
#define IDS_CLOCK_TIP_RECORDER_START 252
#define IDS_CLOCK_TIP_CORRECTED_START 253
#define IDS_SCALE_PERCENT 260 // the scale label: the zoom as "%d %", then the marks of a view
#define IDS_MARK_ADJUSTED 261 // that is not the recording's own
#define IDS_MARK_DEINTERLACED 262
#define IDS_READOUT 263      // the readout tooltip, with the pixel's x, y, R, G, B for the %d
#define IDS_GOTO_CAPTION 300 // going to a time: the dialog's title, the boxes' caption
#define IDS_GOTO_HINT 301    // the dialog's line of hint under the field
#define IDS_GOTO_UNREADABLE 302
#define IDS_GOTO_NOWHERE 303 // before the time asked for, then the nearest recorded times
#define IDS_GOTO_NOWHERE_END 304
#define IDS_GOTO_BEFORE 305
#define IDS_GOTO_AFTER 306
#define IDS_GOTO_NONE_BEFORE 307
#define IDS_GOTO_NONE_AFTER 308
#define IDS_GOTO_RECORDING_END 309 // between a time and the recording it ends or starts
#define IDS_GOTO_RECORDING_START 310
#define IDS_GOTO_PAST_END 311 // before the position, then IDS_GOTO_LENGTH and the length
#define IDS_GOTO_LENGTH 312
#define IDS_GOTO_NEEDS_OPEN 313
#define IDS_INFO_CAPTION 320
#define IDS_INFO_PATH 321
#define IDS_INFO_SIZE 322
#define IDS_INFO_BYTES 323
#define IDS_INFO_CONTAINER 324
#define IDS_INFO_VIDEO 325
#define IDS_INFO_FPS 326
#define IDS_INFO_INTERLACED 327
#define IDS_INFO_YES 328
#define IDS_INFO_NO 329
#define IDS_INFO_SOUND 330
#define IDS_INFO_HZ 331
#define IDS_INFO_LENGTH 332
#define IDS_INFO_PICTURES 333
#define IDS_INFO_UNKNOWN 334
#define IDS_INFO_START 335
#define IDS_INFO_END 336
#define IDS_INFO_NO_CLOCK 337
#define IDS_INFO_BY_RECORDER 338
#define IDS_INFO_ERROR 339
#define IDS_INFO_ZONE 340
#define IDS_INFO_HASH 341
#define IDS_INFO_WAITING 342
#define IDS_INFO_RUNNING 343
#define IDS_INFO_CANCELLED 344
#define IDS_INFO_FAILED 345
#define IDS_INFO_TIMING 346
#define IDS_INFO_NOT_OFFERED 347
#define IDS_INFO_CLEAN 348
#define IDS_INFO_EVENTS 349
#define IDS_INFO_CHECKED 350
#define IDS_INFO_PERIOD 351
#define IDS_INFO_MS 352
#define IDS_INFO_LONGEST 353
#define IDS_INFO_AT 354
#define IDS_INFO_GAP 355
#define IDS_INFO_REPEAT 356
#define IDS_INFO_BACKWARD 357
#define IDS_INFO_PICTURE 358
#define IDS_INFO_MORE 359
#define IDS_INFO_FIELDS_HINT 370
#define IDS_INFO_BAD_ERROR 371
#define IDS_INFO_BAD_ZONE 372
#define IDS_INFO_BAD_START 373
#define IDS_INFO_NOT_WRITTEN 374
// The export items (their texts with the marks' times) and the export's boxes.
#define IDS_MARK_IN 380
#define IDS_MARK_OUT 381
#define IDS_EXPORT_FRAME_TITLE 382 // the save dialog's title
#define IDS_EXPORT_PNG_FILTER 383
#define IDS_EXPORT_CAPTION 384 // the failure box's caption
#define IDS_EXPORT_FAILED 385  // its text, before what failed
#define IDS_EXPORT_CLIP_TITLE 386
#define IDS_EXPORT_CLIP_TEXT 387 // the progress dialog's line, before the file's name
#define IDS_EXPORT_HASH_TEXT 388 // the same while only the source is hashed
