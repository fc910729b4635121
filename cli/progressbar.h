#pragma once

#include <QtGlobal>
#include <cstdio>

// A one-line progress bar on a terminal; silent when the stream is not one.
class ProgressBar
{
public:
    ProgressBar(std::FILE *stream, int total);
    ~ProgressBar();
    void update(int done);
    // Clears the bar so that a line can be printed on the same terminal; update() redraws.
    void clear();

private:
    std::FILE *m_stream;
    int m_total;
    int m_done = 0;
    bool m_enabled;
    bool m_shown = false;
};
