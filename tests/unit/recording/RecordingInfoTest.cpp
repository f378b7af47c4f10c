/*
 * Checks the recording information text and the background work that supplies its slower parts.
 * The text tests fill a facts structure by hand and search the result for whole lines, so they
 * need neither a recording nor a thread. The work tests replace the hash and the decoder's timing
 * check with small fakes that report progress, and wait on notifications instead of sleeping for a
 * guessed time. The fake check is steered through static state shared by the tests, so each test
 * must set what it relies on before starting work.
 */
#include "recording/RecordingInfo.h"
#include "recording/RecordingWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Puts the process in UTC+3 for one test and then restores TZ exactly. An unset TZ and an empty
// one mean different things, hence the separate flag.
class InfoText : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        saved_ = old ? old : "";
        hadTz_ = old != nullptr;
        setenv("TZ", "MSK-3", 1);
        // The C library reads TZ again here; without the call, functions such as localtime_r may
        // keep using the old zone.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool hadTz_ = false;
};

// Finds the text anywhere. An expected string that ends in a line break also proves that nothing
// follows it on its line.
bool Has(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
}

// The figures agree with each other: 90000 pictures at 25 per second last 3600 s, the length
// given.
MediaInfo Zlk1080() {
    MediaInfo info{};
    info.cbSize = sizeof info;
    info.fFlags = MEDIA_INFO_START | MEDIA_INFO_SOUND;
    info.iStartUtcMs = 1797766325120; // 20.12.2026 14:32:05.120 in Moscow
    info.iLengthMs = 3600000;
    info.nPictures = 90000;
    info.nFileSize = 1234567890;
    info.nWidth = 1920;
    info.nHeight = 1080;
    info.nFrameRateNum = 25;
    info.nFrameRateDen = 1;
    info.nSampleRate = 8000;
    info.nChannels = 1;
    std::strcpy(info.szContainer, "zlk");
    std::strcpy(info.szVideoCodec, "h264");
    std::strcpy(info.szAudioCodec, "pcm_alaw");
    return info;
}

// Every fact the dialog lists, with the clock's start and end by both clocks when corrected,
// and the timing check's events at their recording times.
TEST_F(InfoText, ListsWhatTheRecordingHolds) {
    // The corrected start is the header's 14:32:05.120 less 192 s, so 14:28:53.120; the end is one
    // hour later, and an event at 600000 ms falls at 14:38:53.120. The folder's UTC+02:00 has a
    // line of its own and does not shift these times, which are in the machine's zone.
    RecordingFacts facts;
    facts.stPath = "/rec/cam3.zlk";
    facts.nFileSize = 1234567890;
    facts.info = Zlk1080();
    facts.iLengthMs = 3600000;
    facts.folder = FolderClock{192000, {false, 120}};
    facts.clock.Open(FindRecordingStart(&*facts.info, "cam3.zlk", {}), facts.folder);
    facts.hash = {WorkState::Done, 1000, std::string(64, 'a')};
    facts.timing.state = WorkState::Done;
    // Differs from the header's 90000 on purpose: the picture count line keeps the header's
    // figure, while the timing line shows how many were checked.
    facts.timing.nPictures = 89975;
    facts.timing.iFramePeriodUs = 40000;
    // One more than the events stored below, so the text must end with a line saying that one is
    // not shown.
    facts.timing.nEvents = 3;
    facts.timing.events = {{TIMING_GAP, 0, 600000, 1000, 15000},
                           {TIMING_BACKWARD, 0, 1200000, 40, 29974}};
    facts.timing.iLongestGapMs = 1000;
    facts.timing.iLongestGapAtMs = 600000;
    const std::string text = RecordingInfoText(facts);
    for (const char* psz : {
             "Файл: /rec/cam3.zlk\n",
             "Размер: 1 234 567 890 байт\n",
             "Контейнер: zlk\n",
             "Видео: h264, 1920x1080, 25 кадр/с\n",
             "Чересстрочное: нет\n",
             "Звук: pcm_alaw, 8000 Гц, каналов: 1\n",
             "Длина: 01:00:00.000\n",
             "Кадров: 90 000\n",
             "Начало записи: 20.12.2026 14:28:53.120 (из заголовка записи, по часам "
             "регистратора 20.12.2026 14:32:05.120)\n",
             "Конец записи: 20.12.2026 15:28:53.120\n",
             "Поправка часов папки: +00:03:12.000\n",
             "Пояс регистратора папки: UTC+02:00\n",
             "SHA-256: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
             "Проверка времени: нарушений: 3; кадров проверено: 89 975; период кадра: 40.000 мс\n",
             "Самый длинный разрыв: 00:00:01.000 на +00:10:00.000 (20.12.2026 14:38:53.120)\n",
             "  Разрыв 00:00:01.000 на +00:10:00.000 (20.12.2026 14:38:53.120), кадр 15000\n",
             "  Время назад на 00:00:00.040 на +00:20:00.000 (20.12.2026 14:48:53.120), кадр "
             "29974\n",
             "  Ещё не показано: 1\n",
         })
        EXPECT_TRUE(Has(text, psz)) << psz << "\n---\n" << text;
}

// What is not known or not done yet says so rather than showing a number.
TEST_F(InfoText, UnknownsAndWorkInProgress) {
    // A failed check is worded by its result code: one the library does not support gets its own
    // sentence, other failures a general one. The last row pairs a finished hash with empty text,
    // which leaves the line blank after its label.
    struct {
        WorkState hash, timing;
        int32_t nTimingResult;
        const char *pszHash, *pszTiming;
    } cases[] = {
        {WorkState::Waiting, WorkState::Waiting, 0, "SHA-256: ожидает\n",
         "Проверка времени: ожидает\n"},
        {WorkState::Running, WorkState::Waiting, 0, "SHA-256: вычисляется\n",
         "Проверка времени: ожидает\n"},
        {WorkState::Cancelled, WorkState::Cancelled, DECODER_ERR_CANCELLED, "SHA-256: отменено\n",
         "Проверка времени: отменено\n"},
        {WorkState::Failed, WorkState::Failed, DECODER_ERR_NOT_SUPPORTED, "SHA-256: не удалось\n",
         "Проверка времени: библиотека записи её не умеет\n"},
        {WorkState::Done, WorkState::Failed, DECODER_ERR_FORMAT, "SHA-256: \n",
         "Проверка времени: не удалось\n"},
    };
    for (const auto& c : cases) {
        RecordingFacts facts;
        facts.stPath = "/rec/x.mpg";
        facts.iLengthMs = 90000;
        // The progress of 420 must not appear: the expected line breaks off right after the state.
        facts.hash = {c.hash, 420, ""};
        facts.timing.state = c.timing;
        facts.timing.nResult = c.nTimingResult;
        const std::string text = RecordingInfoText(facts);
        EXPECT_TRUE(Has(text, c.pszHash)) << text;
        EXPECT_TRUE(Has(text, c.pszTiming)) << text;
        EXPECT_TRUE(Has(text, "Размер: неизвестно\n")) << text;
        EXPECT_TRUE(Has(text, "Кадров: неизвестно\n")) << text;
        EXPECT_TRUE(Has(text, "Начало записи: неизвестно")) << text;
        // The length is known here but the start is not, so no end can be worked out and its line
        // is left out.
        EXPECT_FALSE(Has(text, "Конец записи")) << text;
        EXPECT_FALSE(Has(text, "Контейнер")) << text;
    }
    // With no header information, the picture count is taken from the finished timing check.
    RecordingFacts clean;
    clean.timing.state = WorkState::Done;
    clean.timing.nPictures = 2250;
    EXPECT_TRUE(Has(RecordingInfoText(clean), "Проверка времени: нарушений нет; кадров "
                                              "проверено: 2 250\n"));
    EXPECT_TRUE(Has(RecordingInfoText(clean), "Кадров: 2 250\n"));
}

// A timing check that reports progress, can be cancelled, and finds what the test says.
struct FakeCheck {
    // Static because the check is passed as a plain function pointer, which cannot carry captured
    // state; atomic because the test writes these values while the check may be reading them on
    // another thread.
    static inline std::atomic<int> nEventsFound{0};
    static inline std::atomic<bool> bHold{false};

    static int32_t Check(void* pBlock) {
        auto* p = static_cast<TimingCheckBlock*>(pBlock);
        for (int i = 0; i <= 1000; i += 100) {
            // While held, the check repeats its progress report until the callback returns
            // non-zero. This keeps it running until it is cancelled; otherwise it could finish
            // before the test had a chance to cancel it.
            while (bHold && p->pfnProgress(p->pContext, i) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (p->pfnProgress(p->pContext, i) != 0)
                return DECODER_ERR_CANCELLED;
        }
        // The count is everything found, even beyond the room in the array; the loop below stops
        // at nMaxEvents so as not to write past its end.
        p->nEvents = nEventsFound;
        for (int i = 0; i < p->nEvents && i < p->nMaxEvents; ++i)
            p->pEvents[i] = TimingEvent{TIMING_REPEAT, 0, 1000LL * i, 0, i};
        p->nPictures = 2250;
        p->iFramePeriodUs = 40000;
        return DECODER_OK;
    }
};

// Waits for the worker's notifications until the work ends.
struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    int nNotes = 0;
    CRecordingWork::Notify Notify() {
        return [this] {
            std::lock_guard lock(mutex);
            ++nNotes;
            changed.notify_all();
        };
    }
    // The condition is evaluated with the mutex held, and it calls the work's getters. The work
    // must therefore not hold a lock those getters need while it notifies, or both threads would
    // wait for each other. After ten seconds without success this returns false, so a hang becomes
    // a failed assertion.
    bool Until(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }
};

// Here false from the callback means stop, the reverse of the timing check's callback, where
// non-zero does. A stopped hash returns an empty string.
std::string HashOf(const std::string& stPath, const CRecordingWork::Progress& progress) {
    for (int i = 0; i <= 1000; i += 250)
        if (!progress(i))
            return {};
    return "hash of " + stPath;
}

TEST(RecordingWork, HashesThenChecksAndKeepsTheEventsThatFit) {
    FakeCheck::nEventsFound = 5;
    FakeCheck::bHold = false;
    Waiter waiter;
    CRecordingWork work;
    // The last value is the room for events: five are found, three are kept. Event i lies at 1000
    // * i ms, so the last one kept is at 2000.
    work.Start({"/rec/a.zlk", &HashOf, &FakeCheck::Check, 3}, waiter.Notify());
    ASSERT_TRUE(waiter.Until([&] { return !work.IsRunning(); }));
    const HashReport hash = work.GetHash();
    EXPECT_EQ(hash.state, WorkState::Done);
    EXPECT_EQ(hash.stHex, "hash of /rec/a.zlk");
    const TimingReport timing = work.GetTiming();
    EXPECT_EQ(timing.state, WorkState::Done);
    EXPECT_EQ(timing.nEvents, 5);
    ASSERT_EQ(timing.events.size(), 3u);
    EXPECT_EQ(timing.events[2].iPositionMs, 2000);
    EXPECT_EQ(timing.nPictures, 2250);
    // Told of each step of progress, not once at the end only.
    EXPECT_GT(waiter.nNotes, 10);
}

// Cancelled while the check runs: the check stops, the hash already done is kept.
TEST(RecordingWork, CancelStopsTheCheckAndAWorkWithoutOneSaysSo) {
    FakeCheck::bHold = true;
    Waiter waiter;
    {
        CRecordingWork work;
        work.Start({"/rec/a.zlk", &HashOf, &FakeCheck::Check, 100}, waiter.Notify());
        // The hash comes first, so once the check is running the hash is complete, and cancelling
        // now cannot undo it.
        ASSERT_TRUE(waiter.Until([&] { return work.GetTiming().state == WorkState::Running; }));
        work.Cancel();
        ASSERT_TRUE(waiter.Until([&] { return !work.IsRunning(); }));
        EXPECT_EQ(work.GetHash().state, WorkState::Done);
        EXPECT_EQ(work.GetTiming().state, WorkState::Cancelled);
    }
    {
        // Destroyed while it runs: joined, not left running on freed memory.
        CRecordingWork work;
        // The hold is still on, so the check cannot end by itself: the destructor has to cancel
        // before it joins, or this block would never be left.
        work.Start({"/rec/a.zlk", &HashOf, &FakeCheck::Check, 100}, waiter.Notify());
    }
    // Released only after the work above is gone, and needed because the static value would carry
    // over into later tests.
    FakeCheck::bHold = false;

    CRecordingWork none;
    // With neither function given the work still starts and ends in the normal way, with both
    // parts failed. The timing result is the code that the information text words as not supported
    // by the library.
    none.Start({"/rec/a.mpg", nullptr, nullptr, 100}, waiter.Notify());
    ASSERT_TRUE(waiter.Until([&] { return !none.IsRunning(); }));
    EXPECT_EQ(none.GetHash().state, WorkState::Failed);
    EXPECT_EQ(none.GetTiming().state, WorkState::Failed);
    EXPECT_EQ(none.GetTiming().nResult, DECODER_ERR_NOT_SUPPORTED);
}

} // namespace
