// The program's user-visible texts, one table by id (see Texts.h).
#include "res/Texts.h"

#include "res/resource.h"

namespace {

// Maps numeric ids to fixed strings through one constant table and a single lookup function. A
// caller passes an id to ResText, which walks the rows and hands back the matching row's pointer.
// Nothing is copied or changed after start-up, so calls need no set-up or order.
struct TextRow {
    // Either an IDS_ number or a button's command id; the two ranges must not overlap, as they
    // share this one key.
    UINT nID;
    LPCSTR pszText;
};

// Some rows are format strings or fragments, so their placeholders, edge spaces and leading line
// break matter: "%d %%" with 200 gives "200 %". The speed ids run without gaps, so
// IDS_SPEED_NORMAL plus the step finds the label: 224 - 4 = 220 is "/16", 224 + 4 = 228 is "x16".
// ZoomEndToEndTest.cpp compares the two mark texts and parses the readout's layout literally.
const TextRow kTexts[] = {
    {IDS_APP_TITLE, "Vimbra"},
    {IDS_OPEN_FAILED, "Не удалось открыть файл"},
    {IDS_PLAY_FAILED, "Воспроизведение прервано: ошибка декодера"},
    {IDS_ERROR_CAPTION, "Ошибка"},
    {IDS_OPEN_TITLE, "Open Media File..."},
    {IDS_MEDIA_FILES, "Media files"},
    {IDS_TOO_MANY_FILES, "Выбрано слишком много файлов сразу. Добавьте их в несколько приёмов."},
    {IDS_FOLDER_TITLE, "Выбор папки:"},
    {IDS_PLAYLIST_COLUMN, "файл"},
    {IDS_STATE_PLAYING, "Воспроизведение"},
    {IDS_STATE_PAUSED, "Пауза"},
    {IDS_STATE_STOPPED, "Стоп"},
    {IDS_SPEED_SLOWEST, "/16"},
    {IDS_SPEED_SLOWEST + 1, "/8"},
    {IDS_SPEED_SLOWEST + 2, "/4"},
    {IDS_SPEED_SLOWEST + 3, "/2"},
    {IDS_SPEED_NORMAL, "x1"},
    {IDS_SPEED_NORMAL + 1, "x2"},
    {IDS_SPEED_NORMAL + 2, "x4"},
    {IDS_SPEED_NORMAL + 3, "x8"},
    {IDS_SPEED_FASTEST, "x16"},
    {ID_BTN_PLAY, "Воспроизведение"},
    {ID_BTN_PAUSE, "Пауза"},
    {ID_BTN_STOP, "Стоп"},
    {ID_BTN_SPEED_DOWN, "Уменьшить скорость"},
    {ID_BTN_SPEED_UP, "Увеличить скорость"},
    {ID_BTN_STEP_BACK, "Кадр назад"},
    {ID_BTN_STEP_FORWARD, "Кадр вперёд"},
    {ID_BTN_SAVE_FRAME, "Сохранить кадр"},
    {ID_BTN_PRINT_FRAME, "Распечатать кадр"},
    {ID_BTN_SOUND, "Звук"},
    {IDS_SAVE_TITLE, "Save Bitmap File..."},
    {IDS_SAVE_FILTER, "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*;||"},
    {IDS_SAVE_FAILED, "Не удалось сохранить кадр"},
    {IDS_REPLACE_QUESTION, "Файл %s уже существует.\nЗаменить его?"},
    {IDS_SAVE_CAPTION, "Сохранить кадр"},
    {IDS_PRINT_DOCUMENT, "Bitmap Printing Cadr"},
    {IDS_CAPTURE_KEPT, "\nКадр остался во временном файле "},
    {IDS_PRINT_FAILED, "Не удалось распечатать кадр"},
    {IDS_CLOCK_FROM_HEADER, "из заголовка записи"},
    {IDS_CLOCK_FROM_NAME, "из имени файла"},
    {IDS_CLOCK_MANUAL, "задано вручную"},
    {IDS_CLOCK_CORRECTED, " (испр.)"},
    {IDS_CLOCK_TIP_SOURCE, "Время записи: "},
    {IDS_CLOCK_TIP_RECORDER_ZONE, "Пояс регистратора: "},
    {IDS_CLOCK_TIP_MACHINE_ZONE, "как у компьютера"},
    {IDS_CLOCK_TIP_SHOWN_ZONE, "Показано в поясе компьютера: "},
    {IDS_CLOCK_TIP_START, "Начало: "},
    {IDS_CLOCK_TIP_ERROR, "Поправка: "},
    {IDS_CLOCK_TIP_FAST, " (часы регистратора спешат)"},
    {IDS_CLOCK_TIP_SLOW, " (часы регистратора отстают)"},
    {IDS_CLOCK_TIP_RECORDER_START, "Начало по часам регистратора: "},
    {IDS_CLOCK_TIP_CORRECTED_START, "Начало с поправкой: "},
    {IDS_SCALE_PERCENT, "%d %%"},
    {IDS_MARK_ADJUSTED, "коррекция"},
    {IDS_MARK_DEINTERLACED, "деинт."},
    {IDS_READOUT, "x %d  y %d   R %d  G %d  B %d"},
};

} // namespace

// The pointer refers to a string literal: it stays valid for the whole run and must not be freed
// or written through.
LPCSTR ResText(UINT nID) {
    // The first match wins, so row order is free but a second row with the same id would never be
    // reached.
    for (const TextRow& row : kTexts)
        if (row.nID == nID)
            return row.pszText;
    // Not null, so the result can be used as a string without a check.
    return "";
}
