/*
 * Times fstat and serial::claimDevice on a descriptor of its own; opening and closing the device
 * stay outside the clock.
 */
#include "HolderCheck.h"

#include "BenchReceipt.h"
#include "PortHolders.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace bench {

std::optional<double> holderCheckSeconds(const QString &device)
{
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    OpenFailure failure;
    bool free = false;
    const auto start = Clock::now();
    if (::fstat(fd, &st) == 0)
        free = serial::claimDevice(fd, st, failure);
    const auto end = Clock::now();
    ::close(fd); // and its flock with it
    // Also reached when fstat failed, as free is then still false: a check that did not succeed
    // gives no time.
    if (!free)
        return std::nullopt;
    return seconds(end - start);
}

} // namespace bench
