// The pixel readout and the deinterlacing setting (decoderapi/DecoderOptional.h) for the fake
// decoder libraries, built into the "examine" variant only, whose version script exports them
// beside the 25 and the media-information three.
//
// DLL_ReadPixel answers as if the window showed the open file's picture at one window pixel
// per recording pixel from the top left: a point inside the picture (its size as
// DLL_GetMediaInfo reports it, 640x480 by default) is that recording pixel, coloured
// R = x % 256, G = y % 256, B = (x + y) % 256; a point beyond it shows no picture. Without an
// open file it is 6. DLL_SetDeinterlace only logs. Both log the block as the other entry
// points do: "DLL_ReadPixel tag=0,1 pt=X,Y" and "DLL_SetDeinterlace tag=0,1 on=N".
#include "DecoderOptional.h"

#include <string>

void FakeWriteLog(const char* pszEntry, const char* pszFormat, ...);
std::string FakeOpenPath();
int32_t FakeMediaInfo(const std::string& stPath, MediaInfo& info);

extern "C" {

int32_t DLL_ReadPixel(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_ReadPixel", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<PixelReadBlock*>(pBlock);
    FakeWriteLog("DLL_ReadPixel", "tag=%d,%d pt=%d,%d", p->tag.nPort, p->tag.nVersion,
                 p->ptWindow.x, p->ptWindow.y);
    p->bInside = 0;
    const std::string stPath = FakeOpenPath();
    if (stPath.empty())
        return DECODER_ERR_NOT_OPEN;
    MediaInfo info{};
    info.cbSize = sizeof info;
    if (FakeMediaInfo(stPath, info) != DECODER_OK)
        return DECODER_OK;
    const int32_t x = p->ptWindow.x, y = p->ptWindow.y;
    if (x < 0 || y < 0 || x >= info.nWidth || y >= info.nHeight)
        return DECODER_OK;
    p->nX = x;
    p->nY = y;
    p->bRed = static_cast<uint8_t>(x % 256);
    p->bGreen = static_cast<uint8_t>(y % 256);
    p->bBlue = static_cast<uint8_t>((x + y) % 256);
    p->bInside = 1;
    return DECODER_OK;
}

int32_t DLL_SetDeinterlace(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_SetDeinterlace", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<const DeinterlaceBlock*>(pBlock);
    FakeWriteLog("DLL_SetDeinterlace", "tag=%d,%d on=%d", p->tag.nPort, p->tag.nVersion,
                 p->bOn.bValue);
    return DECODER_OK;
}

} // extern "C"
