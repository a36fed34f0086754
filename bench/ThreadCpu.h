#pragma once

namespace bench {

// The CPU time that the calling thread has used so far, in seconds; in the system's own steps.
double threadCpuSeconds();

} // namespace bench
