/*
 * Adds the thread's kernel and user time; a failed query counts as 0.
 */
#include "ThreadCpu.h"

#include <QtGlobal>

#include <windows.h>

namespace bench {

// Wine counts it in 10 ms steps.
double threadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    // Joins the two 32-bit halves into a count of 100 ns steps, 10,000,000 to the second.
    const auto hundredNs = [](const FILETIME &t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (hundredNs(kernel) + hundredNs(user)) / 1e7;
}

} // namespace bench
