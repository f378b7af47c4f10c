// The information dialog's background work on one recording: the file's SHA-256, then the
// library's timing check (DLL_CheckTiming), on one thread that the dialog owns, so that
// neither the window nor the playback waits for them. The thread only tells the dialog that
// something changed (the dialog's notify posts it a message); the dialog reads the reports
// on its own thread. Cancel stops both at the next block; the destructor cancels and joins.
#pragma once

#include "DecoderOptional.h"
#include "recording/RecordingInfo.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CRecordingWork {
public:
    // Whether to go on (false: cancelled); called now and then with the share done, 0..1000.
    using Progress = std::function<bool(int nPermille)>;
    // The file's SHA-256 as lower-case hex, empty when it could not be read or was cancelled.
    using Hasher = std::function<std::string(const std::string& stPath, const Progress&)>;
    // Called on the working thread after each change of a report.
    using Notify = std::function<void()>;

    struct Job {
        std::string stPath;
        Hasher hasher;                              // null: no hash
        DecoderEntryPoint pfnCheckTiming = nullptr; // null: the library offers no check
        int32_t nMaxEvents = 1000;                  // the events kept of the check's
    };

    CRecordingWork() = default;
    ~CRecordingWork();
    CRecordingWork(const CRecordingWork&) = delete;
    CRecordingWork& operator=(const CRecordingWork&) = delete;

    // Starts the work (once per object).
    void Start(Job job, Notify notify);
    void Cancel() { m_bCancel = true; }
    bool IsRunning() const { return m_bRunning; }

    HashReport GetHash() const;
    TimingReport GetTiming() const;

private:
    void Run();
    void Update(const std::function<void()>& change);
    static int32_t OnCheckProgress(void* pContext, int32_t nPermille);

    Job m_job;
    Notify m_notify;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bRunning{false};
    mutable std::mutex m_mutex;
    HashReport m_hash;
    TimingReport m_timing;
    std::thread m_thread;
};
