// Printing over Qt PrintSupport, whose printers are the system's CUPS destinations: the page
// setup query for the default printer, the print dialog (QPrintDialog with our own loop, or the
// test responder), and printer device contexts whose documents Qt hands to CUPS at EndDoc.
#include "backend.h"
#include "gdi.h"
#include "printblocks.h"
#include "testhooks.h"
#include "widgets.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <memory>
#include <string>

namespace vp {

namespace {

// The longest any one wait on the print system lasts. A server that accepts and never
// answers (or one stopped while the dialog is open) would otherwise hold the window for a
// minute a call.
constexpr int kCupsBoundMs = 5000;

// libcups' own connection for CUPS_HTTP_DEFAULT, which Qt's printer support and the calls
// here share on this thread. libcups2 exports it without declaring it, so it is looked up and
// left alone where it is absent.
using DefaultConnection = http_t* (*)();
DefaultConnection defaultConnection() {
    static const auto f = reinterpret_cast<DefaultConnection>(dlsym(RTLD_DEFAULT, "_cupsConnect"));
    return f;
}

// Whether the print system answers now, asked on a connection of our own with every wait
// bounded; when it does, the shared connection's waits get the same bound. Called before
// each use of the print system, so that one that has stopped answering is given up at once.
bool printSystemAnswers() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kCupsBoundMs, nullptr);
    if (!http)
        return false;
    httpSetTimeout(http, kCupsBoundMs / 1000.0, nullptr, nullptr);
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    // Any answer will do, "no default destination" too.
    const bool answered = response != nullptr;
    ippDelete(response);
    httpClose(http);
    if (answered && defaultConnection())
        if (http_t* shared = defaultConnection()())
            httpSetTimeout(shared, kCupsBoundMs / 1000.0, nullptr, nullptr);
    return answered;
}

} // namespace

struct PrintJob {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    bool docStarted = false;
    bool pageOpen = false;
    int pages = 0;
    // The document is drawn into this file and sent to the queue at EndDoc, so that a document
    // aborted or never ended is not printed (Qt cannot abort one it prints itself). Empty when
    // the document goes into the caller's file.
    std::string spool;

    // Ends the painting; the spooled document goes to the queue when send is true, else away.
    bool finish(bool send) {
        bool ok = painter.end();
        if (spool.empty())
            return ok;
        if (ok && send && !printSystemAnswers())
            ok = false;
        if (ok && send) {
            cups_option_t* options = nullptr;
            int n = 0;
            const QPrinter& p = *printer;
            n = cupsAddOption("copies", std::to_string(std::max(p.copyCount(), 1)).c_str(), n,
                              &options);
            n = cupsAddOption("collate", p.collateCopies() ? "true" : "false", n, &options);
            const char* sides = p.duplex() == QPrinter::DuplexLongSide    ? "two-sided-long-edge"
                                : p.duplex() == QPrinter::DuplexShortSide ? "two-sided-short-edge"
                                                                          : "one-sided";
            n = cupsAddOption("sides", sides, n, &options);
            const std::string media = p.pageLayout().pageSize().key().toStdString();
            if (!media.empty())
                n = cupsAddOption("PageSize", media.c_str(), n, &options);
            ok = cupsPrintFile(p.printerName().toUtf8().constData(), spool.c_str(),
                               p.docName().toUtf8().constData(), n, options) > 0;
            cupsFreeOptions(n, options);
        }
        ::unlink(spool.c_str());
        spool.clear();
        return ok;
    }
};

namespace {

int g_jobNumber = 0;

// The resolution the queue prints at by default (from its PPD, or the printer's own), which
// is what the printer's dots are; 0 when CUPS does not say. Qt's own would be 1200 dpi for
// every printer.
int queueResolution(const std::string& name) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!dest)
        return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* a =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(a, 0, &y, &units);
            dpi = units == IPP_RES_PER_INCH ? x : (int)(x * 2.54 + 0.5);
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi;
}

std::string defaultPrinterName() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? std::string() : info.printerName().toStdString();
}

HDC makePrinterDC(std::unique_ptr<QPrinter> printer) {
    makeStockObjects();
    auto dc = std::make_shared<DC>();
    dc->printer = std::make_shared<PrintJob>();
    dc->printer->printer = std::move(printer);
    dc->brush = (HBRUSH)g_stock[WHITE_BRUSH];
    dc->pen = (HPEN)g_stock[BLACK_PEN];
    dc->font = (HFONT)g_stock[SYSTEM_FONT];
    return static_cast<HDC>(handles().add(dc));
}

std::shared_ptr<PrintJob> jobOf(HDC hdc) {
    auto dc = dcOf(hdc);
    return dc ? dc->printer : nullptr;
}

} // namespace

int printerCaps(const DC& dc, int index) {
    QPrinter& p = *dc.printer->printer;
    const QRectF page = p.pageRect(QPrinter::DevicePixel);
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    const QRectF pageMm = p.pageRect(QPrinter::Millimeter);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return p.resolution();
    case HORZRES:
        return (int)page.width();
    case VERTRES:
        return (int)page.height();
    case PHYSICALWIDTH:
        return (int)paper.width();
    case PHYSICALHEIGHT:
        return (int)paper.height();
    case PHYSICALOFFSETX:
        return (int)(page.left() - paper.left());
    case PHYSICALOFFSETY:
        return (int)(page.top() - paper.top());
    case HORZSIZE:
        return (int)(pageMm.width() + 0.5);
    case VERTSIZE:
        return (int)(pageMm.height() + 0.5);
    case BITSPIXEL:
        return 24;
    default:
        return 0;
    }
}

bool printImage(DC& dc, const QRect& target, const QImage& image) {
    PrintJob& job = *dc.printer;
    if (!job.docStarted || !job.painter.isActive())
        return false;
    job.painter.drawImage(QRectF(target), image);
    return true;
}

void endPrinterDC(DC& dc) {
    PrintJob& job = *dc.printer;
    if (job.docStarted) {
        // A document never ended is not printed.
        job.finish(false);
        job.docStarted = false;
    }
}

} // namespace vp

using namespace vp;

VP_API BOOL PageSetupDlgA(LPPAGESETUPDLGA ppsd) {
    if (!ensureInitialized())
        return FALSE;
    if (!ppsd || ppsd->lStructSize != sizeof(PAGESETUPDLGA)) {
        setCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!(ppsd->Flags & PSD_RETURNDEFAULT)) {
        setCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (ppsd->hDevMode || ppsd->hDevNames) {
        setCommDlgError(PDERR_RETDEFFAILURE);
        return FALSE;
    }
    // A print system that does not answer has no default printer to give.
    const std::string name = printSystemAnswers() ? defaultPrinterName() : std::string();
    if (name.empty()) {
        setCommDlgError(PDERR_NODEFAULTPRN);
        return FALSE;
    }
    QPrinter printer(QPrinterInfo::printerInfo(QString::fromStdString(name)),
                     QPrinter::HighResolution);
    const bool inches = ppsd->Flags & PSD_INTHOUSANDTHSOFINCHES;
    const QPageLayout layout = printer.pageLayout();
    const QPageLayout::Unit unit = inches ? QPageLayout::Inch : QPageLayout::Millimeter;
    const double k = inches ? 1000.0 : 100.0;
    const QSizeF paper = layout.fullRect(unit).size();
    const QMarginsF margins = layout.minimumMargins();
    const double toUnit = inches ? 1.0 / 72.0 : 25.4 / 72.0; // minimumMargins are in points
    ppsd->ptPaperSize = POINT{(LONG)(paper.width() * k + 0.5), (LONG)(paper.height() * k + 0.5)};
    ppsd->rtMinMargin = RECT{
        (LONG)(margins.left() * toUnit * k + 0.5), (LONG)(margins.top() * toUnit * k + 0.5),
        (LONG)(margins.right() * toUnit * k + 0.5), (LONG)(margins.bottom() * toUnit * k + 0.5)};
    ppsd->Flags |= inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
    ppsd->hDevMode = devModeBlock(nullptr, name, printer.copyCount(),
                                  layout.orientation() == QPageLayout::Landscape);
    ppsd->hDevNames = devNamesBlock(name, true);
    if (!ppsd->hDevMode || !ppsd->hDevNames) {
        GlobalFree(ppsd->hDevMode);
        GlobalFree(ppsd->hDevNames);
        ppsd->hDevMode = ppsd->hDevNames = nullptr;
        setCommDlgError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
    setCommDlgError(0);
    return TRUE;
}

VP_API BOOL PrintDlgA(LPPRINTDLGA ppd) {
    if (!ensureInitialized())
        return FALSE;
    if (!isUiThread())
        return callOnUiThread([&] { return PrintDlgA(ppd); });
    if (!ppd || ppd->lStructSize != sizeof(PRINTDLGA)) {
        setCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // A print system that does not answer has no printers, as one without any.
    if (!printSystemAnswers()) {
        setCommDlgError(PDERR_NODEFAULTPRN);
        return FALSE;
    }
    const std::string defaultName = defaultPrinterName();
    std::string name = nameInDevNames(ppd->hDevNames);
    if (name.empty())
        name = nameInDevMode(ppd->hDevMode);
    if (name.empty())
        name = defaultName;
    if (name.empty()) {
        setCommDlgError(PDERR_NODEFAULTPRN);
        return FALSE;
    }
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) {
        setCommDlgError(PDERR_PRINTERNOTFOUND);
        return FALSE;
    }
    int copies = ppd->nCopies;
    if ((ppd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) && ppd->hDevMode &&
        globalSize(ppd->hDevMode) >= sizeof(DEVMODEA)) {
        auto* dm = static_cast<const DEVMODEA*>(GlobalLock(ppd->hDevMode));
        copies = dm->dmCopies;
        GlobalUnlock(ppd->hDevMode);
    }
    copies = std::max(copies, 1);

    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setCopyCount(copies);
    if (!(ppd->Flags & PD_RETURNDEFAULT)) {
        if (const TestHooks* t = testHooks(); t && t->printDialog) {
            VP_PRINTDIALOGREQUEST req{};
            req.owner = ppd->hwndOwner;
            req.flags = ppd->Flags;
            req.nFromPage = ppd->nFromPage;
            req.nToPage = ppd->nToPage;
            req.nMinPage = ppd->nMinPage;
            req.nMaxPage = ppd->nMaxPage;
            req.nCopies = copies;
            const std::string shown = name;
            req.printer = shown.c_str();
            if (!t->printDialog(&req, t->printDialogContext)) {
                setCommDlgError(0);
                return FALSE;
            }
        } else {
            HWND top = ppd->hwndOwner ? topLevelOf(ppd->hwndOwner) : nullptr;
            auto ow = wnd(top);
            QPrintDialog dlg(printer.get(),
                             ow && ow->frame ? static_cast<QWidget*>(ow->frame) : nullptr);
            QAbstractPrintDialog::PrintDialogOptions options = dlg.options();
            options.setFlag(QAbstractPrintDialog::PrintSelection, !(ppd->Flags & PD_NOSELECTION));
            options.setFlag(QAbstractPrintDialog::PrintPageRange, !(ppd->Flags & PD_NOPAGENUMS));
            options.setFlag(QAbstractPrintDialog::PrintToFile, !(ppd->Flags & PD_HIDEPRINTTOFILE));
            options.setFlag(QAbstractPrintDialog::PrintCollateCopies, true);
            dlg.setOptions(options);
            if (ppd->nMinPage && ppd->nMaxPage >= ppd->nMinPage)
                dlg.setMinMax(ppd->nMinPage, ppd->nMaxPage);
            runQtDialogModal(dlg, top);
            if (dlg.result() != QDialog::Accepted) {
                setCommDlgError(0);
                return FALSE;
            }
        }
    }
    name = printer->printerName().toStdString();
    copies = std::max(printer->copyCount(), 1);
    // The server may have stopped while the dialog was open: then the printer keeps Qt's dots.
    if (const int dpi = printSystemAnswers() ? queueResolution(name) : 0; dpi > 0)
        printer->setResolution(dpi);
    HGLOBAL devMode = devModeBlock(ppd->hDevMode, name, copies,
                                   printer->pageLayout().orientation() == QPageLayout::Landscape);
    HGLOBAL devNames = devNamesBlock(name, name == defaultName);
    if (!devMode || !devNames) {
        if (devMode != ppd->hDevMode)
            GlobalFree(devMode);
        GlobalFree(devNames);
        setCommDlgError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
    if (ppd->hDevNames)
        GlobalFree(ppd->hDevNames);
    ppd->hDevMode = devMode;
    ppd->hDevNames = devNames;
    ppd->nCopies = (WORD)(ppd->Flags & PD_USEDEVMODECOPIESANDCOLLATE ? 1 : copies);
    ppd->hDC = (ppd->Flags & PD_RETURNDC) ? makePrinterDC(std::move(printer)) : nullptr;
    setCommDlgError(0);
    return TRUE;
}

VP_API int StartDocA(HDC hdc, const DOCINFOA* lpdi) {
    auto job = jobOf(hdc);
    if (!job || job->docStarted)
        return SP_ERROR;
    QPrinter& p = *job->printer;
    p.setDocName(QString::fromUtf8(lpdi && lpdi->lpszDocName ? lpdi->lpszDocName : ""));
    if (lpdi && lpdi->lpszOutput && *lpdi->lpszOutput) {
        p.setOutputFileName(QString::fromUtf8(lpdi->lpszOutput));
    } else {
        // No ".pdf" ending: Qt keeps the printer's engine (its page, its resolution).
        char dir[520];
        GetTempPathA(sizeof dir, dir);
        std::string name = std::string(dir) + "vimbra-print-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            return SP_ERROR;
        ::close(fd);
        job->spool = name;
        p.setOutputFileName(QString::fromStdString(name));
    }
    if (!job->painter.begin(&p)) {
        job->finish(false);
        return SP_ERROR;
    }
    job->docStarted = true;
    job->pages = 0;
    job->pageOpen = false;
    return ++g_jobNumber;
}

VP_API int StartPage(HDC hdc) {
    auto job = jobOf(hdc);
    if (!job || !job->docStarted || job->pageOpen)
        return SP_ERROR;
    // The painter began on the first page; each later one is a new page.
    if (job->pages > 0 && !job->printer->newPage())
        return SP_ERROR;
    job->pageOpen = true;
    return 1;
}

VP_API int EndPage(HDC hdc) {
    auto job = jobOf(hdc);
    if (!job || !job->pageOpen)
        return SP_ERROR;
    job->pageOpen = false;
    ++job->pages;
    return 1;
}

VP_API int EndDoc(HDC hdc) {
    auto job = jobOf(hdc);
    if (!job || !job->docStarted)
        return SP_ERROR;
    if (job->pageOpen)
        EndPage(hdc);
    job->docStarted = false;
    return job->finish(true) ? 1 : SP_ERROR;
}
