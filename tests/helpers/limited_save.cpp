// Saves a specimen of SIZE bytes ('A' to 'Z' over and over) the way the window does:
// limited-save PATH LIMIT SIZE. LIMIT lowers the file size limit, so that a write fails part
// way as on a full disk; "-" keeps the limit as it is. Run through setpriv, it saves as another
// user. Prints the errno of a failure and, on the next line, its reason, and exits with 1.
#include "SpecimenFile.h"
#include "TextShapes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: limited-save PATH LIMIT|- SIZE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qsizetype size = qsizetype(std::strtoll(argv[3], nullptr, 10));

    // SIGXFSZ is left as the program has it: the save itself must keep it from ending the
    // process.
    if (std::strcmp(argv[2], "-") != 0) {
        const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
        const rlimit fsize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }

    const specimen::WriteResult result = specimen::writeFile(path, shapes::alphabet(size));
    if (result.ok)
        return 0;
    std::printf("%d\n%s\n", result.systemError, result.error.toLocal8Bit().constData());
    if (result.oldContentLost)
        std::printf("old content lost\n");
    return 1;
}
