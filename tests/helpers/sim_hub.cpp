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
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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
std::mutex g_linksMutex;
std::set<QByteArray> g_links; // removed at exit, whatever became of their connections

// The lowest free comN from COM20 on; far from the ports that Wine maps by itself. A link
// whose device is gone is left from an earlier run and is taken over.
QByteArray linkComPort(const QString &device, QByteArray *link)
{
    const QByteArray target = device.toLocal8Bit();
    for (int n = 20; n < 256; ++n) {
        const QByteArray path = g_dosdevices + "/com" + QByteArray::number(n);
        if (::symlink(target.constData(), path.constData()) != 0) {
            struct stat st
            {
            };
            if (errno == EEXIST && ::stat(path.constData(), &st) != 0 && ::unlink(path) == 0)
                --n;
            continue;
        }
        std::lock_guard lock(g_linksMutex);
        g_links.insert(path);
        *link = path;
        return "COM" + QByteArray::number(n);
    }
    return {};
}

void unlinkComPort(const QByteArray &link)
{
    if (link.isEmpty())
        return;
    ::unlink(link.constData());
    std::lock_guard lock(g_linksMutex);
    g_links.erase(link);
}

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
        m_sim.reset();
        unlinkComPort(m_link);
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
        const QByteArray port = linkComPort(m_sim->devicePath(), &m_link);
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
    QByteArray m_link;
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
        connection.join();
    std::lock_guard lock(g_linksMutex);
    for (const QByteArray &link : g_links)
        ::unlink(link.constData());
    return 0;
}
