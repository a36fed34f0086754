// sim-hub: the far ends of the serial lines of the Windows tests. The Windows build of the
// tests runs under Wine and cannot run the simulated register itself, which needs a
// pseudo-terminal. It asks this Linux program, over a loopback TCP connection, for a register
// on a pseudo-terminal that Wine shows as a COM port: a link comN in the Wine prefix's
// dosdevices folder. One connection, one register; the link goes when the connection does.
//
//   sim-hub DOSDEVICES   prints the TCP port it listens on, then serves until SIGTERM or
//                        until the program that started it ends
#include "HubProtocol.h"
#include "RegisterSim.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_quit{false};

extern "C" void quitOnSignal(int)
{
    g_quit = true;
}

QByteArray g_dosdevices;
QByteArray g_claims; // beside dosdevices: a file a COM name, locked by the name's holder

// A COM name from COM20 on (far from the ports that Wine maps by itself), linked in dosdevices
// to a register's device for as long as its connection lasts. Several hubs share one prefix,
// and a link tells nothing of its holder: it dangles while a register that hung up still has
// its test, and a link left by a killed hub may point to a pseudo-terminal whose number has
// since gone to another register. So a name is held by a lock on its claim file, which the
// system drops with its holder, and only the holder touches the link.
class ComLink
{
public:
    ComLink() = default;
    ComLink(const ComLink &) = delete;
    ComLink &operator=(const ComLink &) = delete;
    ~ComLink() { release(); }

    // The lowest name that no one holds, linked to device; empty when all are taken.
    QByteArray take(const QString &device)
    {
        const QByteArray target = device.toLocal8Bit();
        for (int n = 20; n < 256; ++n) {
            const QByteArray name = "com" + QByteArray::number(n);
            const int claim =
                ::open(g_claims + '/' + name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (claim < 0)
                return {};
            if (::flock(claim, LOCK_EX | LOCK_NB) != 0) {
                ::close(claim);
                continue;
            }
            const QByteArray path = g_dosdevices + '/' + name;
            ::unlink(path.constData()); // what a hub that is gone left
            if (::symlink(target.constData(), path.constData()) != 0) {
                ::close(claim);
                return {};
            }
            m_claim = claim;
            m_path = path;
            m_target = target;
            return name.toUpper();
        }
        return {};
    }

    // Unlinks the name, and then lets it go. A link that is not ours stays.
    void release()
    {
        if (m_claim < 0)
            return;
        char target[4096];
        const ssize_t n = ::readlink(m_path.constData(), target, sizeof target);
        if (n >= 0 && QByteArray(target, n) == m_target)
            ::unlink(m_path.constData());
        ::close(m_claim);
        m_claim = -1;
    }

private:
    int m_claim = -1;
    QByteArray m_path;
    QByteArray m_target;
};

// Whether a process other than this one has the device behind COM name open: Wine, unlike
// Windows, lets anyone open a COM port again, so asking by opening it tells nothing.
bool held(const QByteArray &comName)
{
    const QString link = QString::fromLocal8Bit(g_dosdevices) + QStringLiteral("/") +
                         QString::fromLatin1(comName.toLower());
    const QString device = QFileInfo(link).canonicalFilePath();
    if (device.isEmpty())
        return false;
    const QString self = QString::number(::getpid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || !pid.front().isDigit())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == device)
                return true;
        }
    }
    return false;
}

class Connection
{
public:
    explicit Connection(int socket) : m_socket(socket) {}
    ~Connection()
    {
        stopRegister();
        m_link.release(); // while the device is there: no moment when the link dangles
        m_sim.reset();
        ::close(m_socket);
    }

    void serve()
    {
        QByteArray pending;
        char buffer[4096];
        while (!g_quit) {
            pollfd pfd{m_socket, POLLIN, 0};
            if (::poll(&pfd, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(m_socket, buffer, sizeof buffer);
            if (n <= 0)
                return;
            pending.append(buffer, n);
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                handle(line.split(' '));
            }
        }
    }

private:
    void send(const QByteArray &message)
    {
        std::lock_guard lock(m_sendMutex);
        for (qsizetype done = 0; done < message.size();) {
            const ssize_t n =
                ::send(m_socket, message.constData() + done, message.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += n;
        }
    }

    void handle(const QByteArrayList &words)
    {
        const QByteArray &command = words.value(0);
        if (command == "OPEN")
            open(words);
        else if (command == "LINE")
            line();
        else if (command == "HELD")
            send(held(words.value(1)) ? "HELD 1\n" : "HELD 0\n");
        else if (command == "HOLD") {
            std::lock_guard lock(m_holdMutex);
            m_holdReplies = true;
            send("HOLDING\n");
        } else if (command == "RELEASE") {
            std::lock_guard lock(m_holdMutex);
            m_released = std::max(m_released, words.value(1).toInt());
            m_releasedChanged.notify_all();
        } else if (command == "STOP") {
            stopRegister();
            send("STOPPED\n");
        } else
            send("FAIL unknown command\n");
    }

    void open(const QByteArrayList &words)
    {
        registersim::Options options;
        if (m_sim || !hub::parseOpen(words, options)) {
            send("FAIL bad OPEN\n");
            return;
        }
        m_sim = std::make_unique<registersim::RegisterSim>(options);
        QString error;
        if (!m_sim->open(&error)) {
            send("FAIL " + error.toUtf8() + '\n');
            return;
        }
        const QByteArray port = m_link.take(m_sim->devicePath());
        if (port.isEmpty()) {
            send("FAIL no free COM name in " + g_dosdevices + '\n');
            return;
        }
        m_sim->onBytes = [this](const QByteArray &chunk) {
            send("BYTES " + chunk.toHex() + '\n');
        };
        m_sim->onReceipt = [this](const registersim::Receipt &receipt) {
            send(hub::receiptMessage(receipt));
        };
        m_sim->onError = [this](const QString &message) {
            send("ERROR " + message.toUtf8() + '\n');
        };
        m_sim->onHangUp = [this](const QString &) {
            send("HANGUP\n");
        };
        m_sim->beforeAnswer = [this](int line) {
            std::unique_lock lock(m_holdMutex);
            if (m_holdReplies)
                m_releasedChanged.wait_for(lock, std::chrono::seconds(3),
                                           [&] { return m_released >= line || m_stopping; });
        };
        registersim::RegisterSim *sim = m_sim.get();
        m_thread = std::thread([sim] { sim->run(); });
        send("PORT " + port + '\n');
    }

    void line()
    {
        registersim::LineSettings settings;
        QString error;
        if (!m_sim || !registersim::readLineSettings(m_sim->devicePath(), settings, &error))
            send("FAIL " + error.toUtf8() + '\n');
        else
            send(hub::lineMessage(settings));
    }

    void stopRegister()
    {
        {
            std::lock_guard lock(m_holdMutex);
            m_stopping = true;
            m_releasedChanged.notify_all();
        }
        if (m_sim)
            m_sim->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    int m_socket;
    std::mutex m_sendMutex;
    std::unique_ptr<registersim::RegisterSim> m_sim;
    std::thread m_thread;
    ComLink m_link;
    std::mutex m_holdMutex; // the answers the test holds back
    std::condition_variable m_releasedChanged;
    bool m_holdReplies = false;
    int m_released = 0;
    bool m_stopping = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sim-hub DOSDEVICES\n");
        return 2;
    }
    g_dosdevices = argv[1];
    g_claims = QFileInfo(QFile::decodeName(g_dosdevices)).absolutePath().toLocal8Bit() +
               "/.sim-hub-claims";
    if (::mkdir(g_claims.constData(), 0755) != 0 && errno != EEXIST) {
        std::perror(g_claims.constData());
        return 1;
    }
    std::signal(SIGTERM, quitOnSignal);
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("sim-hub");
        return 1;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    std::vector<std::thread> connections;
    while (!g_quit) {
        pollfd pfd{listener, POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        if (pfd.revents & POLLIN) {
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                continue;
            const int one = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connections.emplace_back([socket] { Connection(socket).serve(); });
        }
    }
    g_quit = true;
    for (std::thread &connection : connections)
        connection.join(); // each connection's end releases its name
    return 0;
}
