#pragma once
// Work handed to a second thread where one can be started, and joined on every way out of the
// scope that holds it, an exception included (the work refers to that scope's locals). Where no
// thread can be started the work is not done and started() says so: the caller does it itself.

#include <system_error>
#include <thread>
#include <utility>

namespace wb {

class SideThread
{
public:
    SideThread() = default;
    template<typename Work>
    explicit SideThread(Work &&work)
    {
        try {
            m_thread = std::thread(std::forward<Work>(work));
        } catch (const std::system_error &) {
            // no thread: the caller's own
        }
    }
    SideThread(SideThread &&) = default;
    SideThread &operator=(SideThread &&) = delete;
    SideThread(const SideThread &) = delete;
    SideThread &operator=(const SideThread &) = delete;
    ~SideThread() { join(); }

    bool started() const { return m_thread.joinable(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace wb
