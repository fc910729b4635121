/*
 * Holds two independent ways of making threads wait: a process-wide count of permits, and a queue
 * of tickets for each file. A Permit blocks in its constructor and returns its slot when
 * destroyed. A FileTurn takes its place on construction but blocks only in wait(), so the order of
 * creation decides the order of work, whichever thread runs first.
 */
#include "workgate.h"

#include "platform/os.h"

#include <QThread>
#include <algorithm>

WorkGate &WorkGate::instance()
{
    static WorkGate gate;
    return gate;
}

WorkGate::WorkGate() : m_capacity(std::max(1, QThread::idealThreadCount())) {}

void WorkGate::setCapacity(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capacity = n >= 1 ? n : std::max(1, QThread::idealThreadCount());
    // Wakes all waiters, as a higher capacity may free several slots. Lowering it interrupts no
    // holder; new permits wait until enough are returned.
    m_freed.notify_all();
}

int WorkGate::capacity() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capacity;
}

WorkGate::Permit::Permit(WorkGate &gate) : m_gate(gate)
{
    std::unique_lock<std::mutex> lock(gate.m_mutex);
    gate.m_freed.wait(lock, [&] { return gate.m_inUse < gate.m_capacity; });
    ++gate.m_inUse;
}

WorkGate::Permit::~Permit()
{
    std::lock_guard<std::mutex> lock(m_gate.m_mutex);
    --m_gate.m_inUse;
    m_gate.m_freed.notify_one();
}

namespace {

struct FileQueues
{
    std::mutex mutex;
    std::condition_variable changed;
    // Tickets by file key, the front one having its turn; a key is erased once its queue is empty.
    std::map<QString, std::deque<quint64>> queues;
    // Starts at 1 because ticket 0 marks a FileTurn without a place.
    quint64 nextTicket = 1;

    static FileQueues &instance()
    {
        static FileQueues queues;
        return queues;
    }
};

} // namespace

FileTurn::FileTurn(const QString &path) : m_key(wb::platform::fileKey(path))
{
    FileQueues &q = FileQueues::instance();
    std::lock_guard<std::mutex> lock(q.mutex);
    m_ticket = q.nextTicket++;
    q.queues[m_key].push_back(m_ticket);
}

FileTurn::~FileTurn()
{
    leave();
}

// Zeroing the source's ticket keeps its destructor from giving up the place that moved here.
FileTurn::FileTurn(FileTurn &&other) noexcept
    : m_key(std::move(other.m_key)), m_ticket(std::exchange(other.m_ticket, 0)) {}

FileTurn &FileTurn::operator=(FileTurn &&other) noexcept
{
    if (this != &other) {
        // The old place must be given up before its ticket is overwritten, or it would block later
        // jobs on that file for good.
        leave();
        m_key = std::move(other.m_key);
        m_ticket = std::exchange(other.m_ticket, 0);
    }
    return *this;
}

void FileTurn::wait()
{
    if (m_ticket == 0)
        return;
    FileQueues &q = FileQueues::instance();
    std::unique_lock<std::mutex> lock(q.mutex);
    q.changed.wait(lock, [&] { return q.queues[m_key].front() == m_ticket; });
}

void FileTurn::leave()
{
    if (m_ticket == 0)
        return;
    FileQueues &q = FileQueues::instance();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        auto it = q.queues.find(m_key);
        if (it != q.queues.end()) {
            auto &queue = it->second;
            // Removed by value, because a job may leave from the middle without having had its
            // turn.
            queue.erase(std::remove(queue.begin(), queue.end(), m_ticket), queue.end());
            if (queue.empty())
                q.queues.erase(it);
        }
        m_ticket = 0;
    }
    // Waiters for all files share this condition; waking just one could reach a job on another
    // file and leave the next in line asleep.
    q.changed.notify_all();
}
