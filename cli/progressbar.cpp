/*
 * Draws a bar of fixed width over itself on one terminal line. Drawing sets a flag that clear()
 * tests, so a stream that is not a terminal receives neither bar nor escape codes.
 */
#include "progressbar.h"

#include "platform/os.h"

#include <string>

ProgressBar::ProgressBar(std::FILE *stream, int total)
    : m_stream(stream), m_total(total), m_enabled(wb::platform::isTerminal(stream)) {}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::update(int done)
{
    m_done = done;
    if (!m_enabled || m_total <= 0)
        return;
    constexpr int width = 30;
    // Widened before multiplying, so a large count cannot overflow int; 7 of 20 gives 210 / 20 =
    // 10 marks. done must lie between 0 and the total.
    const int filled = int(qint64(width) * done / m_total);
    std::string bar(filled, '#');
    bar.append(width - filled, '-');
    std::fprintf(m_stream, "\r[%s] %d/%d", bar.c_str(), done, m_total);
    std::fflush(m_stream);
    m_shown = true;
}

void ProgressBar::clear()
{
    if (!m_shown)
        return;
    std::fprintf(m_stream, "\r\033[K");
    std::fflush(m_stream);
    m_shown = false;
}
