// CRefTable: one cached reference list, rows keyed by id plus a ready XML fragment, and the
// lock, row types and common base that every list of the reference-data cache shares.
#pragma once

#include <sqltypes.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class CODBCConn;

// The lock of one cached list. Pages copy rows out of the lists on every request from every
// worker, while a list is rebuilt only after a change. Each reader thread therefore locks a
// slot of its own (no cache line shared with other readers); a reload takes every slot. Slots
// are recursive, so a thread may nest reads, or reload a list it is reading.
class CListLock {
public:
    CListLock() = default;
    CListLock(const CListLock&) = delete;
    CListLock& operator=(const CListLock&) = delete;

    void EnterRead() { m_slots[ThreadSlot()].mutex.lock(); }
    void LeaveRead() { m_slots[ThreadSlot()].mutex.unlock(); }
    void Enter() {
        for (Slot& s : m_slots) s.mutex.lock();
    }
    void Leave() {
        for (int i = kSlots - 1; i >= 0; --i) m_slots[i].mutex.unlock();
    }

private:
    static constexpr int kSlots = 16;
    struct alignas(64) Slot {
        std::recursive_mutex mutex;
    };
    static int ThreadSlot();

    Slot m_slots[kSlots];
};

// Scope guards over CListLock: shared for look-ups and walks, exclusive for reloads.
template <void (CListLock::*Enter)(), void (CListLock::*Leave)()>
class CListGuard {
public:
    explicit CListGuard(CListLock& lock) : m_lock(lock) { (m_lock.*Enter)(); }
    ~CListGuard() { (m_lock.*Leave)(); }
    CListGuard(const CListGuard&) = delete;
    CListGuard& operator=(const CListGuard&) = delete;

private:
    CListLock& m_lock;
};
using CListReadLock = CListGuard<&CListLock::EnterRead, &CListLock::LeaveRead>;
using CListWriteLock = CListGuard<&CListLock::Enter, &CListLock::Leave>;

// What the cache needs of every list: the loaded flag, marking it stale and the locked reload.
// A mark made while a reload runs is kept: the reload notices it and leaves the list stale.
class CCachedList {
public:
    CCachedList() = default;
    virtual ~CCachedList() = default;
    CCachedList(const CCachedList&) = delete;
    CCachedList& operator=(const CCachedList&) = delete;

    virtual void Reload(CODBCConn& db) = 0;
    bool IsLoaded() const { return m_Loaded.load(); }
    // Only the flag changes: readers keep the old rows until the next reload.
    void MarkStale() {
        m_marks.fetch_add(1);
        m_Loaded.store(false);
    }

    CListLock m_Lock;
    std::atomic<bool> m_Loaded{false};

protected:
    // Brackets of a load, called with m_Lock held.
    unsigned BeginLoad() {
        unsigned marks = m_marks.load();
        m_Loaded.store(false);
        return marks;
    }
    void EndLoad(unsigned marks) {
        m_Loaded.store(true);
        if (m_marks.load() != marks) m_Loaded.store(false);
    }

private:
    std::atomic<unsigned> m_marks{0};
};

// Row of the agent-name list: every agent, deleted ones included. A cached text is the stored
// text whole: a column holds its width in characters of any script.
struct AgentNameRow_t {
    int32_t AgentID = 0;
    std::string Name;
    unsigned char IsDeleted = 0;
};

// Row of the lists that keep an id and one text.
struct IdTextRow_t {
    int32_t ID = 0;
    std::string Text;
};

// Row of the two lists built from fixed texts rather than a query (cut to 63 characters).
struct FixedTextRow_t {
    static constexpr size_t kDescriptionCharacters = 63;
    int32_t ID = 0;
    std::string Description;
};

// One cached list over a row type. The loader fills the rows (the map is empty when it is
// called) and returns the list's XML fragment; it runs with the lock held.
template <class Row>
class CRefTable : public CCachedList {
public:
    using RowMap = std::map<int32_t, Row>;
    using Loader = std::function<std::string(CODBCConn&, RowMap&)>;

    explicit CRefTable(Loader loader) : m_loader(std::move(loader)) {}

    void Reload(CODBCConn& db) override {
        CListWriteLock lock(m_Lock);
        Load(db);
    }

    // Caller holds m_Lock. A failure leaves the rows as far as the loader got, the previous
    // fragment and the list not loaded.
    void Load(CODBCConn& db) {
        const unsigned marks = BeginLoad();
        m_Rows.clear();
        std::string xml = m_loader(db, m_Rows);
        m_XML.swap(xml);
        EndLoad(marks);
    }

    // Copies the row of id into out; an absent id leaves out as it was.
    bool Find(int32_t id, Row& out) {
        CListReadLock lock(m_Lock);
        auto it = m_Rows.find(id);
        if (it == m_Rows.end()) return false;
        out = it->second;
        return true;
    }

    // The fragment; returns the number of rows (which may differ from the elements written).
    int GetXML(std::string& out) {
        CListReadLock lock(m_Lock);
        out = m_XML;
        return static_cast<int>(m_Rows.size());
    }

    // Every row, in ascending id order; returns their number.
    int CopyTo(RowMap& out) {
        CListReadLock lock(m_Lock);
        out = m_Rows;
        return static_cast<int>(m_Rows.size());
    }

    int Count() {
        CListReadLock lock(m_Lock);
        return static_cast<int>(m_Rows.size());
    }

    RowMap m_Rows;
    std::string m_XML;

private:
    Loader m_loader;
};
