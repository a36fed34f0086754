// Saves a specimen with the file size limit lowered, so that the write fails part way as on a
// full disk: limited-save PATH LIMIT SIZE. Prints the reason of a failure and exits with 1.
#include "SpecimenFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: limited-save PATH LIMIT SIZE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
    const qsizetype size = qsizetype(std::strtoll(argv[3], nullptr, 10));

    // Past the limit write() fails with EFBIG instead of the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fsize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) {
        std::perror("setrlimit");
        return 2;
    }

    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 26);

    const QString error = specimen::writeFile(path, bytes);
    if (!error.isEmpty()) {
        std::printf("%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
