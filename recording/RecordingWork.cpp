/*
 * Runs the hash and then the timing check on one thread and publishes their progress and results.
 * Run changes the reports through Update and OnCheckProgress, under m_mutex; GetHash and GetTiming
 * hand out copies taken under the same lock. Cancelling only sets an atomic flag, which the two
 * progress callbacks pass on to the work and Run reads between the steps.
 */
#include "recording/RecordingWork.h"

#include <algorithm>

CRecordingWork::~CRecordingWork() {
    // The join must come before the members go, since Run uses them to its last line; destroying a
    // joinable std::thread would also end the program.
    m_bCancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CRecordingWork::Start(Job job, Notify notify) {
    // Stays joinable after Run has returned, as only the destructor joins, so a second Start does
    // nothing.
    if (m_thread.joinable())
        return;
    m_job = std::move(job);
    m_notify = std::move(notify);
    // Set before the thread exists, or a quick Run could clear it first and leave it true for
    // good.
    m_bRunning = true;
    m_thread = std::thread([this] { Run(); });
}

HashReport CRecordingWork::GetHash() const {
    std::lock_guard lock(m_mutex);
    return m_hash;
}

TimingReport CRecordingWork::GetTiming() const {
    std::lock_guard lock(m_mutex);
    return m_timing;
}

void CRecordingWork::Update(const std::function<void()>& change) {
    {
        std::lock_guard lock(m_mutex);
        change();
    }
    // Outside the lock, so that a notify which calls GetHash or GetTiming does not deadlock on the
    // mutex.
    if (m_notify)
        m_notify();
}

int32_t CRecordingWork::OnCheckProgress(void* pContext, int32_t nPermille) {
    auto* pWork = static_cast<CRecordingWork*>(pContext);
    const int n = std::clamp<int>(nPermille, 0, 1000);
    bool bChanged = false;
    {
        std::lock_guard lock(pWork->m_mutex);
        bChanged = pWork->m_timing.nPermille != n;
        pWork->m_timing.nPermille = n;
    }
    if (bChanged && pWork->m_notify)
        pWork->m_notify();
    return pWork->m_bCancel ? 1 : 0;
}

void CRecordingWork::Run() {
    if (m_job.hasher) {
        Update([&] { m_hash.state = WorkState::Running; });
        int nLast = -1;
        const std::string stHex = m_job.hasher(m_job.stPath, [&](int nPermille) {
            const int n = std::clamp(nPermille, 0, 1000);
            // One notify per changed permille, however many blocks the file has.
            if (n != nLast) {
                nLast = n;
                Update([&] { m_hash.nPermille = n; });
            }
            return !m_bCancel;
        });
        Update([&] {
            m_hash.stHex = stHex;
            // Cancel is tested first because a cancelled hasher returns an empty text, which would
            // otherwise read as a failure.
            m_hash.state = m_bCancel       ? WorkState::Cancelled
                           : stHex.empty() ? WorkState::Failed
                                           : WorkState::Done;
        });
    } else {
        Update([&] { m_hash.state = WorkState::Failed; });
    }

    if (m_bCancel || m_job.pfnCheckTiming == nullptr) {
        Update([&] {
            m_timing.state = m_bCancel ? WorkState::Cancelled : WorkState::Failed;
            m_timing.nResult = m_bCancel ? DECODER_ERR_CANCELLED : DECODER_ERR_NOT_SUPPORTED;
        });
    } else {
        Update([&] { m_timing.state = WorkState::Running; });
        std::vector<TimingEvent> events(static_cast<size_t>(std::max(0, m_job.nMaxEvents)));
        TimingCheckBlock check{};
        check.tag = {0, 1};
        check.pszPath = m_job.stPath.c_str();
        check.pfnProgress = &CRecordingWork::OnCheckProgress;
        check.pContext = this;
        check.pEvents = events.empty() ? nullptr : events.data();
        check.nMaxEvents = static_cast<int32_t>(events.size());
        const int32_t nResult = m_job.pfnCheckTiming(&check);
        Update([&] {
            m_timing.nResult = nResult;
            if (nResult != DECODER_OK) {
                m_timing.state = nResult == DECODER_ERR_CANCELLED || m_bCancel
                                     ? WorkState::Cancelled
                                     : WorkState::Failed;
                return;
            }
            m_timing.state = WorkState::Done;
            m_timing.nPermille = 1000;
            m_timing.nPictures = check.nPictures;
            m_timing.iFramePeriodUs = check.iFramePeriodUs;
            m_timing.nEvents = std::max(0, check.nEvents);
            // nEvents may exceed the buffer: 2500 found with room for 1000 keeps 1000.
            events.resize(static_cast<size_t>(std::clamp(check.nEvents, 0, check.nMaxEvents)));
            m_timing.events = std::move(events);
            m_timing.iLongestGapMs = check.iLongestGapMs;
            m_timing.iLongestGapAtMs = check.iLongestGapAtMs;
        });
    }
    // Cleared before the last notify, so that whoever it wakes finds IsRunning false.
    m_bRunning = false;
    if (m_notify)
        m_notify();
}
