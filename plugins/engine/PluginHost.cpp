/*
 * Turns calls that carry one untyped parameter block into operations on a single open Engine. An
 * entry point first checks what needs no shared state, then runs its body through call, which
 * holds the host's mutex and turns an exception into a result code. FileOpen builds a source, then
 * a sink, and hands both to Engine::open; that engine lives until closeLocked runs, from the next
 * FileOpen, FileClose, Cleanup or the destructor. Sound, drawing, deinterlacing and picture
 * adjustment are kept in the host too, so they can be set with no file open. Crop and zoom go to
 * the engine alone and need an open file.
 */
#include "PluginHost.h"

#include "Clock.h"
#include "Trace.h"
#include "ViewGeometry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vimbra::engine {

// The checks that do not need the container: a missing path, a folder, no permission.
int checkRecordingPath(const std::string& path) {
    if (path.empty())
        return DECODER_ERR_NO_FILE;
    struct stat st {};
    // ENOTDIR counts as missing as well: it is what "a.rec/b" gives when a.rec is a plain file.
    // Other failures, such as a folder that may not be searched, leave open whether the file
    // exists, so they are reported as unreadable.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DECODER_ERR_NO_FILE : DECODER_ERR_UNREADABLE;
    // Has to come before the open below: opening a named pipe for reading would block until some
    // process opened it for writing.
    if (!S_ISREG(st.st_mode))
        return DECODER_ERR_UNREADABLE;
    // Opening is the permission test itself; the descriptor is closed at once, and the source
    // opener gets the path, not this descriptor.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return DECODER_ERR_UNREADABLE;
    ::close(fd);
    return DECODER_OK;
}

namespace {

// For entry points whose return value is the number itself. A plain cast of 3,000,000,000 ms would
// come out negative; here it gives INT32_MAX, about 24.8 days in milliseconds, and a negative
// input gives 0.
int32_t clampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX));
}

} // namespace

PluginHost::PluginHost(SourceOpener opener, SinkFactory sinks, EngineOptions options)
    : m_opener(std::move(opener)), m_sinks(std::move(sinks)), m_options(options) {}

PluginHost::~PluginHost() {
    // Waits for an entry point still running on another thread before the engine is destroyed.
    std::lock_guard lock(m_mutex);
    closeLocked();
}

// The caller must hold m_mutex. m_source points at an object the engine owns, so both are cleared
// together. Calling it with nothing open does no harm.
void PluginHost::closeLocked() {
    m_engine.reset();
    m_source = nullptr;
}

// At the end or the first picture a step changes nothing and is no error.
int32_t PluginHost::stepResult(bool (Engine::*step)(int*)) {
    // Starts as success because the step's bool is dropped: only a code written through the
    // pointer makes the call fail. The caller has already checked that m_engine is set.
    int result = DECODER_OK;
    (m_engine.get()->*step)(&result);
    return result;
}

// The mutex is not recursive, so a body must not call another entry point or anything else that
// goes through call. The lock is taken inside the try, so it is already released when the catch
// block traces the exception.
template <typename F> int32_t PluginHost::call(F&& body) {
    try {
        std::lock_guard lock(m_mutex);
        return body();
    } catch (...) {
        traceException("entry point");
        return DECODER_ERR_RESOURCE;
    }
}

int32_t PluginHost::FileOpen(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<FileOpenBlock*>(block);
    if (!b->pszPath)
        return DECODER_ERR_PARAM;
    return call([&]() -> int32_t {
        // The old file goes before the new path is even checked, so a failed open leaves nothing
        // open rather than the previous recording.
        closeLocked();
        std::string path(b->pszPath);
        if (int e = checkRecordingPath(path); e != DECODER_OK)
            return e;
        int error = DECODER_OK;
        const int64_t openedAt = Clock::wallUs();
        std::unique_ptr<Source> source = m_opener(path, error);
        // An opener that returns null without setting a code is reported as a format error, so a
        // failure can't come back as DECODER_OK.
        if (!source)
            return error != DECODER_OK ? error : DECODER_ERR_FORMAT;
        std::unique_ptr<FrameSink> sink = m_sinks(b->hVideoWnd, b->hMainWnd, b->rcVideo);
        if (!sink)
            return DECODER_ERR_RESOURCE;
        // After the sink: the window sink sets the trace hook. The stages of the first
        // picture go to the trace (bench/program splits the start-up by them).
        trace("first picture: container opened in %.1f ms", (Clock::wallUs() - openedAt) / 1e3);
        // Taken before the move, which leaves source empty. It is stored only once an engine
        // exists, since nothing else would keep the object alive.
        const Source* opened = source.get();
        m_engine = Engine::open(std::move(source), std::move(sink), m_options, error);
        if (m_engine)
            m_source = opened;
        if (!m_engine)
            return error != DECODER_OK ? error : DECODER_ERR_FORMAT;
        m_engine->setAdjust(m_adjust);
        m_engine->setDeinterlace(m_deinterlace);
        m_engine->setDrawing(m_drawing);
        // The result is dropped on purpose of the flow here: a failure to turn the sound on does
        // not fail the open.
        if (m_audioOn)
            m_engine->enableAudio(true);
        return DECODER_OK;
    });
}

int32_t PluginHost::FileClose(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    return call([&] {
        closeLocked();
        return DECODER_OK;
    });
}

// The transport calls: a null block is a caller's error; no open file is reported; a
// call that failed inside the engine gives its code.
#define VIMBRA_TRANSPORT(name, action)                                                             \
    int32_t PluginHost::name(void* block) {                                                        \
        if (!block)                                                                                \
            return DECODER_ERR_PARAM;                                                              \
        return call([&]() -> int32_t {                                                             \
            if (!m_engine)                                                                         \
                return DECODER_ERR_NOT_OPEN;                                                       \
            return action;                                                                         \
        });                                                                                        \
    }

// The action is pasted into the lambda as text, so it runs under the lock and only after the open
// check. The redraw actions are comma expressions that discard the call's value and yield
// DECODER_OK; their parentheses keep the preprocessor from taking the comma as an argument
// separator.
VIMBRA_TRANSPORT(Play, m_engine->play())
VIMBRA_TRANSPORT(Stop, m_engine->stop())
VIMBRA_TRANSPORT(StepForward, stepResult(&Engine::stepForward))
VIMBRA_TRANSPORT(StepBack, stepResult(&Engine::stepBack))
VIMBRA_TRANSPORT(Speedup, m_engine->speedUp())
VIMBRA_TRANSPORT(Speeddown, m_engine->speedDown())
VIMBRA_TRANSPORT(Refresh, (m_engine->redraw(), DECODER_OK))
VIMBRA_TRANSPORT(DLL_Refresh_Rec, (m_engine->redraw(), DECODER_OK))
#undef VIMBRA_TRANSPORT

int32_t PluginHost::Pause(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<PauseBlock*>(block);
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        // Serves both directions: a zero bPause asks the engine to play.
        return b->bPause.bValue ? m_engine->pause() : m_engine->play();
    });
}

int32_t PluginHost::StartView(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    return call([&] {
        // Succeeds without an open file too; FileOpen then hands the flag to the next engine.
        m_drawing = true;
        if (m_engine)
            m_engine->setDrawing(true);
        return DECODER_OK;
    });
}

int32_t PluginHost::StopView(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    return call([&] {
        m_drawing = false;
        if (m_engine)
            m_engine->setDrawing(false);
        return DECODER_OK;
    });
}

int32_t PluginHost::EnableAudio(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<EnableAudioBlock*>(block);
    return call([&] {
        // A setting: kept for the files opened later, applied to the open one.
        m_audioOn = b->bOn.bValue != 0;
        // m_audioOn keeps the request even if the engine returns an error, so the next FileOpen
        // tries again.
        return m_engine ? m_engine->enableAudio(m_audioOn) : DECODER_OK;
    });
}

int32_t PluginHost::CaptureBitmap(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<CaptureBitmapBlock*>(block);
    // The path is a fixed array that may lack a terminator. strnlen stops at its end, and a result
    // equal to CAPTURE_PATH_SIZE means none was found, so the longest accepted path is one
    // character shorter.
    size_t n = strnlen(b->szPath, CAPTURE_PATH_SIZE);
    if (n == 0 || n == CAPTURE_PATH_SIZE)
        return DECODER_ERR_PARAM;
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        return m_engine->capture(std::string(b->szPath, n)) ? DECODER_OK : DECODER_ERR_RESOURCE;
    });
}

int32_t PluginHost::DLL_GetFilePosition(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<FilePositionBlock*>(block);
    return call([&]() -> int32_t {
        // Written first, so the caller reads 0 when no file is open or the length is not positive.
        b->fPosition = 0.0f;
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        // The test guards the division. At 15,000 ms of 60,000 the result is 0.25; the clamp
        // covers a position outside the length.
        int64_t len = m_engine->durationMs();
        if (len > 0)
            b->fPosition =
                float(std::clamp(double(m_engine->positionMs()) / double(len), 0.0, 1.0));
        return DECODER_OK;
    });
}

int32_t PluginHost::DLL_SetFilePosition(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<FilePositionBlock*>(block);
    // std::clamp would let a NaN through, and converting that to an integer is undefined.
    if (!std::isfinite(b->fPosition))
        return DECODER_ERR_PARAM;
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        // Worked out in double because a float can't hold every millisecond count above
        // 16,777,216, about 4.7 hours. The cast truncates: 0.5 of 60,001 ms seeks to 30,000.
        double f = std::clamp(double(b->fPosition), 0.0, 1.0);
        return m_engine->seek(int64_t(f * double(m_engine->durationMs())));
    });
}

int32_t PluginHost::Cleanup(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    return call([&] {
        // Closes the file and puts the settings back to their initial values from the class. The
        // opener, sink factory and options stay, so FileOpen works again afterwards.
        closeLocked();
        m_audioOn = false;
        m_drawing = true;
        m_deinterlace = true;
        m_adjust = {};
        return DECODER_OK;
    });
}

int32_t PluginHost::CheckState(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_STATE_CLOSED;
        switch (m_engine->state()) {
        case PlayState::Playing:
            return DECODER_STATE_PLAYING;
        case PlayState::Paused:
            return DECODER_STATE_PAUSED;
        case PlayState::Stopped:
            break;
        }
        return DECODER_STATE_STOPPED;
    });
}

int32_t PluginHost::DLL_SetPlayedFileTime(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<SetPlayedTimeBlock*>(block);
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        // Only the lower end is limited here; a time past the end goes to the engine as given.
        return m_engine->seek(std::max<int64_t>(0, b->iTimeMs));
    });
}

int32_t PluginHost::DLL_GetPlayedFileTime(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    // With no file open the answer is 0, the same as at the start of a recording.
    return call([&] { return m_engine ? clampToInt32(m_engine->positionMs()) : 0; });
}

int32_t PluginHost::DLL_GetFileLengthSec(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    // Whole seconds, rounded down: 59,999 ms gives 59.
    return call([&] { return m_engine ? clampToInt32(m_engine->durationMs() / 1000) : 0; });
}

int32_t PluginHost::DLL_SetVideoPara(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<VideoParaBlock*>(block);
    // Gamma only from a block that says it has one; the specified block sets it neutral.
    int gamma = 0;
    if (b->tag.nVersion == DECODER_VIDEO_PARA_GAMMA)
        gamma = static_cast<VideoParaGammaBlock*>(block)->iGamma;
    // Everything is checked before anything is stored, so a refused block leaves the old
    // adjustment in place. The range test comes first: a hue of 150 is a parameter error, while 20
    // is in range but not supported.
    for (int v : {b->iBrightness, b->iContrast, b->iSaturation, b->iHue, gamma})
        if (v < -100 || v > 100)
            return DECODER_ERR_PARAM;
    // Turning the hue is not something the scaler can do; refuse rather than half-apply.
    if (b->iHue != 0)
        return DECODER_ERR_NOT_SUPPORTED;
    return call([&] {
        m_adjust = VideoAdjust{b->iBrightness, b->iContrast, b->iSaturation, gamma};
        if (m_engine)
            m_engine->setAdjust(m_adjust);
        return DECODER_OK;
    });
}

int32_t PluginHost::DLL_GetVideoPara(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<VideoParaBlock*>(block);
    return call([&] {
        // Answered from the host's copy, so it needs no open file. The caller must fill in the tag
        // beforehand, as it decides whether iGamma is written.
        b->iBrightness = m_adjust.brightness;
        b->iContrast = m_adjust.contrast;
        b->iSaturation = m_adjust.saturation;
        b->iHue = 0;
        if (b->tag.nVersion == DECODER_VIDEO_PARA_GAMMA)
            static_cast<VideoParaGammaBlock*>(block)->iGamma = m_adjust.gamma;
        return DECODER_OK;
    });
}

int32_t PluginHost::DLL_Zoom(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<ZoomBlock*>(block);
    // Handed over outside call, because zoomView takes the lock itself and a second lock on this
    // thread would deadlock.
    if (b->tag.nVersion == DECODER_ZOOM_VIEW)
        return zoomView(*static_cast<ZoomViewBlock*>(block));
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        const RECT& r = b->rcSource;
        Crop c{r.left, r.top, r.right, r.bottom};
        // Right and bottom may equal the picture size: for 1920x1080, a right edge of 1920 passes
        // and 1921 is refused. An empty rectangle skips the bounds test and is passed on as it is.
        if (!c.empty() && (r.left < 0 || r.top < 0 || r.right > m_engine->width() ||
                           r.bottom > m_engine->height()))
            return DECODER_ERR_PARAM;
        m_engine->setCrop(c);
        return DECODER_OK;
    });
}

// The view's scale and centre; rcSource, what the program made of them for the window's size
// at the call, is not needed: the crop is derived at every draw.
int32_t PluginHost::zoomView(const ZoomViewBlock& b) {
    // The scale needs the finite test as well, since a NaN is neither below 0 nor above the
    // maximum. A scale of 0 is accepted, and the centre has no range limit here.
    if ((b.nMode != DECODER_ZOOM_EXACT && b.nMode != DECODER_ZOOM_SMOOTH) ||
        !std::isfinite(b.fScale) || b.fScale < 0 || b.fScale > kMaxZoomScale ||
        !std::isfinite(b.fCentreX) || !std::isfinite(b.fCentreY))
        return DECODER_ERR_PARAM;
    return call([&]() -> int32_t {
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        ZoomView z;
        z.mode = b.nMode == DECODER_ZOOM_SMOOTH ? ZoomMode::Smooth : ZoomMode::Exact;
        z.scale = b.fScale;
        z.centreX = b.fCentreX;
        z.centreY = b.fCentreY;
        m_engine->setZoom(z);
        return DECODER_OK;
    });
}

int32_t PluginHost::DLL_ReadPixel(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<PixelReadBlock*>(block);
    return call([&]() -> int32_t {
        // Cleared first and set last, so on any early return the caller sees 0. A point with no
        // reading is still DECODER_OK, with the coordinates and colours left unwritten.
        b->bInside = 0;
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        PixelReading r;
        if (!m_engine->readPixel(b->ptWindow.x, b->ptWindow.y, r))
            return DECODER_OK;
        b->nX = r.x;
        b->nY = r.y;
        b->bRed = r.red;
        b->bGreen = r.green;
        b->bBlue = r.blue;
        b->bInside = 1;
        return DECODER_OK;
    });
}

int32_t PluginHost::DLL_SetDeinterlace(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<DeinterlaceBlock*>(block);
    return call([&] {
        // A setting: kept for the files opened later, applied to the open one.
        m_deinterlace = b->bOn.bValue != 0;
        if (m_engine)
            m_engine->setDeinterlace(m_deinterlace);
        return DECODER_OK;
    });
}

} // namespace vimbra::engine
