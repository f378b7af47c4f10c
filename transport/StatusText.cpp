/*
 * Builds label texts without keeping state: arithmetic for the clock, an id offset for the speed.
 */
#include "transport/StatusText.h"

#include "res/Texts.h"
#include "res/resource.h"

CString FormatClock(int iSeconds) {
    const int h = iSeconds / 3600;
    const int m = (iSeconds - 3600 * h) / 60;
    const int s = iSeconds - 60 * m - 3600 * h;
    CString st;
    st.Format("%.2d:%.2d:%.2d", h, m, s);
    return st;
}

CString SpeedText(int iSpeed) {
    if (iSpeed < -4 || iSpeed > 4)
        iSpeed = 0;
    // The nine speed texts need consecutive ids centred on IDS_SPEED_NORMAL: -2 picks the id two
    // below.
    return ResText(IDS_SPEED_NORMAL + iSpeed);
}
