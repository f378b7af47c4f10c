// The layer's MFC-style classes, their base: CObject with run-time class information,
// CCmdTarget with message maps, the diagnostic and assertion macros.
// Part of afx.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "winapi.h"
#include "afxstr.h"
#include "afxmsg.h"

#include <assert.h>

// The C library's assert, so NDEBUG turns them off; VERIFY evaluates its argument and checks
// nothing in any build, and ASSERT_VALID only checks for null.
#define ASSERT(f) assert(f)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) assert((p) != nullptr)
// Any thread. Diagnostic output through OutputDebugStringA: stderr, only when VIMBRA_TRACE is
// set.
VP_API void AfxTrace(LPCSTR lpszFormat, ...) __attribute__((format(printf, 1, 2)));
#define TRACE AfxTrace

#define ID_HELP 0xE146 // 57670
#define ID_APP_EXIT 0xE141
#define ID_APP_ABOUT 0xE140

class CWnd;
class CDC;
class CMenu;
class CDataExchange;
class CScrollBar;
class CWinApp;

// Any thread: fixed tables. Run-time class information: IsKindOf on classes declared with
// DECLARE_DYNAMIC.
struct VP_CLASS CRuntimeClass {
    LPCSTR m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    const CRuntimeClass class_name::class##class_name = {#class_name,                              \
                                                         RUNTIME_CLASS(base_class_name)};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

class VP_CLASS CObject {
public:
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    virtual ~CObject() = default;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Message maps are fixed tables, searched on whichever thread routes the message: the UI
// thread, where windows' messages are handled.
class VP_CLASS CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Routes a command (nCode 0) or control notification to this object's message map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    // Finds an entry for the message (for WM_COMMAND and WM_NOTIFY also the code and id).
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                             UINT nID);
};
