#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// Bounds how many workbooks are worked on at once, process-wide, so that a run over hundreds
// of workbooks does not hold them all in memory; every worker thread still starts at once.
class WorkGate
{
public:
    static WorkGate &instance();
    // n < 1 means the ideal thread count of the machine.
    void setCapacity(int n);
    int capacity() const;

    class Permit
    {
    public:
        explicit Permit(WorkGate &gate);
        ~Permit();
        Permit(const Permit &) = delete;
        Permit &operator=(const Permit &) = delete;

    private:
        WorkGate &m_gate;
    };

private:
    WorkGate();
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_capacity;
    int m_inUse = 0;
};

// Jobs on the same file take turns in the order they were queued, so no edit is lost and a
// later job applies to the earlier one's result.
class FileTurn
{
public:
    FileTurn() = default;
    explicit FileTurn(const QString &path);
    ~FileTurn();
    FileTurn(FileTurn &&other) noexcept;
    FileTurn &operator=(FileTurn &&other) noexcept;
    FileTurn(const FileTurn &) = delete;
    FileTurn &operator=(const FileTurn &) = delete;

    bool isQueued() const { return m_ticket != 0; }
    // Blocks until every job queued earlier on the same file has left.
    void wait();
    // Leaves the queue (also when the job never ran); the next job on the file may go.
    void leave();

private:
    QString m_key;
    quint64 m_ticket = 0;
};
