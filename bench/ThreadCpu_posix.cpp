/*
 * Reads the calling thread's CPU clock as seconds plus nanoseconds.
 */
#include "ThreadCpu.h"

#include <time.h>

namespace bench {

double threadCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace bench
