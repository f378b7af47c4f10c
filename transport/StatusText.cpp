#include "transport/StatusText.h"

CString FormatClock(int iSeconds) {
    const int h = iSeconds / 3600;
    const int m = (iSeconds - 3600 * h) / 60;
    const int s = iSeconds - 60 * m - 3600 * h;
    CString st;
    st.Format("%.2d:%.2d:%.2d", h, m, s);
    return st;
}

CString SpeedText(int iSpeed) {
    switch (iSpeed) {
    case 1:
        return "x2";
    case 2:
        return "x4";
    case 3:
        return "x8";
    case 4:
        return "x16";
    case -1:
        return "/2";
    case -2:
        return "/4";
    case -3:
        return "/8";
    case -4:
        return "/16";
    default:
        return "x1";
    }
}
