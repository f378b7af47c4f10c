// The program's resources, described in C++ tables that the build compiles in, in place of a
// resource script. res/ fills the tables and registers them; the layer looks them up by id for
// CDialog (dialog templates), LoadMenuA, LoadIconA, LoadBitmapA and FindResourceA.
//
// How res/ writes them (one translation unit, linked into the program as an OBJECT library so
// that its registration runs):
//
//     #include <resources.h>
//     static const VP_DLGITEM kMainItems[] = {
//         {TRACKBAR_CLASS, "", 1008, 6, 175, 340, 12, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0},
//         {"Static", "", 1009, 19, 12, 307, 145, WS_CHILD | WS_VISIBLE, WS_EX_STATICEDGE},
//     };
//     static const VP_MENUITEM kMainMenu[] = {
//         {0, "&Файл", 0, MF_POPUP},      // level 0: a popup of the menu bar
//         {1, "&Открыть...", 32772, 0},   // level 1: an item of the popup above
//         {1, nullptr, 0, MF_SEPARATOR},
//     };
//     static const VP_DLGTEMPLATE kDialogs[] = {{102, WS_POPUP | WS_CAPTION, 0, 0, 0, 350, 199,
//         130, "Vimbra", "MS Shell Dlg", 8, kMainItems, VP_COUNT(kMainItems)}};
//     static const VP_MENUTEMPLATE kMenus[] = {{130, kMainMenu, VP_COUNT(kMainMenu)}};
//     static const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), kMenus,
//                                             VP_COUNT(kMenus), &kVersion};
//     VP_REGISTER_RESOURCES(kResources);
//
// Bitmaps and icons are files (BMP, ICO) embedded by the CMake function
// `vimbra_embed_resources(<target> BITMAP <id> <file> ICON <id> <file> ...)`, which compiles the
// bytes into <target> and registers them; FindResourceA(NULL, MAKEINTRESOURCE(id), RT_BITMAP)
// returns the file's bytes. `BITMAP2X <id> <file>` adds a bitmap's double-resolution variant.
//
// A template's geometry is in dialog units (see docs/platform.md for the base units). Control
// classes are the Windows class names ("Static", "Button", TRACKBAR_CLASS, ...).
//
// The manifest: a Windows program asks in its manifest for version 6 of the common controls to
// get the current look. On this platform there is no manifest; the controls are always drawn in
// the Qt backend's current widget style, which is what that request asks for.
#pragma once

#include "winapi.h"

typedef struct tagVP_DLGITEM {
    LPCSTR className; // "Static", "Button", TRACKBAR_CLASS, ...
    LPCSTR text;      // window text; for SS_BITMAP/SS_ICON statics "#<id>" names the image
    UINT id;
    short x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
} VP_DLGITEM;

typedef struct tagVP_DLGTEMPLATE {
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy; // dialog units; cx, cy are the client area's size
    UINT menuId;        // 0: no menu
    LPCSTR caption;
    LPCSTR fontFace; // the template font; its base units are fixed, see docs/platform.md
    WORD fontPointSize;
    const VP_DLGITEM* items;
    int itemCount;
} VP_DLGTEMPLATE;

typedef struct tagVP_MENUITEM {
    int level;   // 0: popup of the bar; 1: item of the last level-0 popup; 2: of the last level 1
    LPCSTR text; // with '&' before the mnemonic; null for separators
    UINT id;     // command id; 0 for popups and separators
    UINT flags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
} VP_MENUITEM;

typedef struct tagVP_MENUTEMPLATE {
    UINT id;
    const VP_MENUITEM* items;
    int itemCount;
} VP_MENUTEMPLATE;

typedef struct tagVP_VERSIONSTRING {
    LPCSTR key; // "ProductName", "OriginalFilename", ...
    LPCSTR value;
} VP_VERSIONSTRING;

typedef struct tagVP_VERSIONINFO {
    WORD fileVersion[4];
    WORD productVersion[4];
    const VP_VERSIONSTRING* strings;
    int stringCount;
} VP_VERSIONINFO;

typedef struct tagVP_RESOURCES {
    const VP_DLGTEMPLATE* dialogs;
    int dialogCount;
    const VP_MENUTEMPLATE* menus;
    int menuCount;
    const VP_VERSIONINFO* version; // may be null
} VP_RESOURCES;

// The type of a bitmap's double-resolution variant (BITMAP2X in vimbra_embed_resources): the
// same id, twice the width and height; image lists show it on screens scaled by 2 or more.
#define VP_RT_BITMAP_2X 0x1002

// Raw resources (embedded files) as vimbra_embed_resources registers them.
typedef struct tagVP_RAWRESOURCE {
    UINT type; // (UINT)(ULONG_PTR)RT_BITMAP, RT_ICON, ...
    UINT id;
    const BYTE* data;
    DWORD size;
} VP_RAWRESOURCE;

#define VP_COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

// Any thread, before main() as well (static initialisers register): the registry has its own
// lock and needs no running layer.
// Registration: tables must outlive the process (static storage). A later registration of the
// same id replaces the earlier one.
VP_API void VpRegisterResources(const VP_RESOURCES* resources);
VP_API void VpRegisterRawResources(const VP_RAWRESOURCE* items, int count);

// Any thread. Lookup (what CDialog, LoadMenuA and the version query use). Null when there is
// none.
VP_API const VP_DLGTEMPLATE* VpFindDialogTemplate(UINT id);
VP_API const VP_MENUTEMPLATE* VpFindMenuTemplate(UINT id);
VP_API const VP_VERSIONINFO* VpGetVersionInfo(void);

#ifdef __cplusplus
namespace vp_detail {
struct ResourceRegistrar {
    explicit ResourceRegistrar(const VP_RESOURCES& r) { VpRegisterResources(&r); }
    ResourceRegistrar(const VP_RAWRESOURCE* items, int count) {
        VpRegisterRawResources(items, count);
    }
};
} // namespace vp_detail
#define VP_REGISTER_RESOURCES(table)                                                               \
    static const vp_detail::ResourceRegistrar vp_resourceRegistrar_##table(table)
#endif
