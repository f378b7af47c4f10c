// The pictures the presentation thread keeps around the one shown: the history behind it
// (every picture passed, drawn or not) and those already decoded ahead of it, all
// consecutive. Stepping back and seeks that land inside the stretch are served from here
// without decoding. The picture itself is opaque to the cache: it knows each one only by
// the time and the size it is given with, so what a picture holds can change freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace vimbra::engine {

template <typename Picture> class PictureCache {
public:
    struct Entry {
        Picture picture{};
        int64_t ptsUs = 0;
        size_t bytes = 0;
    };

    // The history is bounded by the bytes it holds and by how far it reaches behind the
    // shown picture; the shown picture itself is always kept.
    PictureCache(size_t maxBytes, int64_t historyUs)
        : m_maxBytes(maxBytes), m_historyUs(historyUs) {}

    // The time bound may grow with the GOPs seen (two GOPs when those are longer).
    void setHistoryUs(int64_t us) { m_historyUs = us; }

    bool hasCurrent() const { return m_haveCurrent; }
    const Entry& current() const { return m_current; }
    size_t historySize() const { return m_back.size(); }
    size_t historyBytes() const { return m_backBytes; }
    size_t aheadBytes() const { return m_aheadBytes; }
    // Everything held: the history, the shown picture and those ahead.
    size_t bytes() const { return m_backBytes + m_current.bytes + m_aheadBytes; }
    size_t aheadSize() const { return m_ahead.size(); }
    // The time of the first picture held (history first), or of the shown one.
    int64_t firstPts() const { return m_back.empty() ? m_current.ptsUs : m_back.front().ptsUs; }
    // The time of the last picture held: what the decoder has delivered so far.
    int64_t lastPts() const { return m_ahead.empty() ? m_current.ptsUs : m_ahead.back().ptsUs; }

    // Makes e the shown picture; the one shown before joins the history.
    void advance(Entry e) {
        if (m_haveCurrent) {
            m_backBytes += m_current.bytes;
            m_back.push_back(std::move(m_current));
        }
        m_current = std::move(e);
        m_haveCurrent = true;
        trim();
    }
    // Shows the previous picture from the history; the shown one goes back ahead. False
    // when the history is empty.
    bool canStepBack() const { return !m_back.empty(); }
    bool stepBack() {
        if (m_back.empty())
            return false;
        m_aheadBytes += m_current.bytes;
        m_ahead.push_front(std::move(m_current));
        m_backBytes -= m_back.back().bytes;
        m_current = std::move(m_back.back());
        m_back.pop_back();
        return true;
    }

    // The picture just before the shown one, when the history holds it.
    const Entry* previous() const { return m_back.empty() ? nullptr : &m_back.back(); }
    // The pictures decoded ahead of the shown one, in order.
    const Entry* nextAhead() const { return m_ahead.empty() ? nullptr : &m_ahead.front(); }
    void pushAhead(Entry e) {
        m_aheadBytes += e.bytes;
        m_ahead.push_back(std::move(e));
    }
    Entry takeAhead() {
        Entry e = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_aheadBytes -= e.bytes;
        return e;
    }
    // Drops the last pictures ahead (the latest decoded) until everything held fits in
    // maxBytes or none is left ahead.
    void trimAhead(size_t maxBytes) {
        while (!m_ahead.empty() && bytes() > maxBytes) {
            m_aheadBytes -= m_ahead.back().bytes;
            m_ahead.pop_back();
        }
    }

    // Shows the picture at or just before targetUs when the stretch held covers it: from
    // the start of the history up to (not including) the last picture ahead. False, and
    // nothing changes, otherwise.
    bool seekWithin(int64_t targetUs) {
        if (!containsTime(targetUs))
            return false;
        if (targetUs < m_current.ptsUs) {
            while (m_current.ptsUs > targetUs && stepBack()) {
            }
        } else {
            while (m_ahead.front().ptsUs <= targetUs)
                advance(takeAhead());
        }
        return true;
    }
    // Whether seekWithin(targetUs) would find its picture here.
    bool containsTime(int64_t targetUs) const {
        if (!m_haveCurrent)
            return false;
        if (targetUs < m_current.ptsUs)
            return !m_back.empty() && m_back.front().ptsUs <= targetUs;
        return !m_ahead.empty() && targetUs < m_ahead.back().ptsUs;
    }

    // Stepping back past the history: older, consecutive pictures decoded again (older's
    // own shown picture being the one just before ours) become the history, its last
    // picture the shown one, and the picture shown until now the first one ahead.
    void prependHistory(PictureCache&& older) {
        m_aheadBytes += m_current.bytes;
        m_ahead.push_front(std::move(m_current));
        m_current = std::move(older.m_current);
        m_back = std::move(older.m_back);
        m_backBytes = older.m_backBytes;
        older.clear();
    }

    // Older, consecutive pictures decoded again (older's shown picture being the one just
    // before the history's first) go in front of the history; the shown picture stays.
    // The bounds hold: what reaches too far back is dropped again.
    void prependOlder(PictureCache&& older) {
        if (!older.m_haveCurrent)
            return;
        older.m_back.push_back(std::move(older.m_current));
        older.m_backBytes += older.m_back.back().bytes;
        for (auto& e : m_back)
            older.m_back.push_back(std::move(e));
        m_back = std::move(older.m_back);
        m_backBytes += older.m_backBytes;
        older.clear();
        trim();
    }

    // Keeps only the shown picture.
    void dropAllButCurrent() {
        m_back.clear();
        m_ahead.clear();
        m_backBytes = 0;
        m_aheadBytes = 0;
    }
    void clear() {
        dropAllButCurrent();
        m_current = Entry{};
        m_haveCurrent = false;
    }

private:
    void trim() {
        while (m_back.size() > 1 && (m_backBytes > m_maxBytes || reach() > m_historyUs)) {
            m_backBytes -= m_back.front().bytes;
            m_back.pop_front();
        }
    }

    // How far the history reaches behind the shown picture (any int64 times).
    int64_t reach() const {
        int64_t d = 0;
        return __builtin_sub_overflow(m_current.ptsUs, m_back.front().ptsUs, &d) ? INT64_MAX : d;
    }

    std::deque<Entry> m_back, m_ahead;
    size_t m_backBytes = 0, m_aheadBytes = 0;
    Entry m_current;
    bool m_haveCurrent = false;
    size_t m_maxBytes;
    int64_t m_historyUs;
};

} // namespace vimbra::engine
