/*
 * Talks to sim-hub over TCP in lines of text. Requests go out on the caller's thread; a reader
 * thread cuts the incoming stream into lines, and dispatch passes events to the peer and queues
 * other lines as answers for ask. The constructor requests a register and takes the port's name
 * from the answer, so it needs the reader running by then. Losing the hub during a request ends
 * the test program, since nothing can go on without it.
 */
#include "SimPeer.h"

#include "CommPortDriver.h"
#include "HubProtocol.h"

#include <QByteArrayList>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <deque>
#include <thread>

// Under Wine the register runs in sim-hub, a Linux program that the test runner starts beside
// the test and names in ZELTIS_SIM_HUB (host:port). A test has no way to go on without it.
struct SimPeer::FarEnd
{
    explicit FarEnd(SimPeer *peer) : peer(peer) {}
    ~FarEnd()
    {
        // Shutting the socket down ends the reader's blocking recv; without that the join would
        // wait forever. The join must come before the mutex and the queue are destroyed, as the
        // reader uses both on its way out.
        if (socket != INVALID_SOCKET) {
            ::shutdown(socket, SD_BOTH);
            ::closesocket(socket);
        }
        if (reader.joinable())
            reader.join();
    }

    void connectToHub()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            qFatal("WSAStartup failed");
        const QByteArray where = qgetenv("ZELTIS_SIM_HUB");
        // The last colon divides host from port: "hub:4000" gives "hub" and "4000".
        const qsizetype colon = where.lastIndexOf(':');
        if (colon < 0)
            qFatal("ZELTIS_SIM_HUB is not set: the Windows tests need sim-hub at the far end of "
                   "their serial lines; run them through tests/wine/run (ctest does)");
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(where.left(colon).constData(), where.mid(colon + 1).constData(), &hints,
                        &found) != 0 ||
            !found)
            qFatal("cannot resolve sim-hub at %s", where.constData());
        socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
        const bool connected = socket != INVALID_SOCKET &&
                               ::connect(socket, found->ai_addr, int(found->ai_addrlen)) == 0;
        freeaddrinfo(found);
        if (!connected)
            qFatal("cannot connect to sim-hub at %s", where.constData());
        // Requests are short lines, which TCP could otherwise hold back until earlier data is
        // acknowledged.
        BOOL noDelay = TRUE;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&noDelay),
                     sizeof noDelay);
        // Started only once socket is set, because read() uses it without a lock.
        reader = std::thread([this] { read(); });
    }

    void send(const QByteArray &message)
    {
        // One call may take only part of the message, so the rest is sent from where it stopped.
        for (qsizetype done = 0; done < message.size();) {
            const int n = ::send(socket, message.constData() + done, int(message.size() - done), 0);
            if (n <= 0)
                qFatal("lost sim-hub");
            done += n;
        }
    }

    // The answer to the request just sent; events that come meanwhile go to the peer.
    QByteArrayList ask(const QByteArray &request)
    {
        send(request);
        std::unique_lock lock(mutex);
        // Answers carry no number and are matched by order alone, so only one request may be open
        // at a time. An answer that came before the lock was taken is already queued and found at
        // once. One queued before the connection went is still returned; gone with an empty queue
        // is fatal without waiting out the ten seconds.
        if (!answered.wait_for(lock, std::chrono::seconds(10),
                               [this] { return !answers.empty() || gone; }) ||
            answers.empty())
            qFatal("sim-hub did not answer %s", request.trimmed().constData());
        QByteArrayList answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void read()
    {
        QByteArray pending;
        char buffer[4096];
        for (;;) {
            const int n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            // TCP keeps no message borders: the pieces "BYTES 41\nERR" and "OR x\n" give the lines
            // "BYTES 41" and "ERROR x", with "ERR" kept in pending between them.
            pending.append(buffer, n);
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                dispatch(line);
            }
        }
        std::lock_guard lock(mutex);
        // Wakes a waiting ask now instead of at its timeout.
        gone = true;
        answered.notify_all();
    }

    void dispatch(const QByteArray &line)
    {
        // Cut at the first space only, so that an error text keeps its own spaces: "ERROR line is
        // gone" gives "ERROR" and "line is gone".
        const qsizetype space = line.indexOf(' ');
        const QByteArray kind = space < 0 ? line : line.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        // Runs on the reader thread; the peer's methods take their own lock. "BYTES 4142" reaches
        // the peer as the two bytes "AB". With no peer, event lines would be queued as answers
        // too.
        if (peer && kind == "BYTES")
            peer->received(QByteArray::fromHex(rest));
        else if (peer && kind == "RECEIPT")
            peer->receiptDone(hub::parseReceipt(line.split(' ')));
        else if (peer && kind == "ERROR")
            peer->streamError(QString::fromUtf8(rest));
        else if (peer && kind == "HANGUP")
            peer->hungUp();
        else {
            std::lock_guard lock(mutex);
            answers.push_back(line.split(' '));
            answered.notify_all();
        }
    }

    SimPeer *peer; // who hears the events; none for a question alone
    SOCKET socket = INVALID_SOCKET;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable answered;
    std::deque<QByteArrayList> answers;
    bool gone = false;
    bool stopped = false;
};

namespace {

bool farEndSeesPortHeld(const QString &device)
{
    SimPeer::FarEnd hub(nullptr);
    hub.connectToHub();
    // value(1) is empty if the answer has no second field, so such an answer counts as not held.
    return hub.ask("HELD " + device.toLatin1() + '\n').value(1) == "1";
}

} // namespace

bool runningUnderWine()
{
    // Wine's ntdll.dll exports this function and that of Windows does not. The library is loaded
    // in every process, so its handle is there to ask for.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool portIsFree(const QString &device)
{
    // Wine would let the second opener have it anyway: ask the far end whether the device is
    // open.
    if (runningUnderWine())
        return !farEndSeesPortHeld(device);
    TCommPortDriver other;
    other.setPortName(device);
    return other.open();
}

// m_far is the last member, so the mutex and the lists that events go into exist before the reader
// can deliver one.
SimPeer::SimPeer(registersim::Options options) : m_far(std::make_unique<FarEnd>(this))
{
    m_far->connectToHub();
    const QByteArrayList answer = m_far->ask(hub::openRequest(options));
    if (answer.value(0) != "PORT")
        qFatal("sim-hub could not make a register: %s", answer.join(' ').constData());
    m_devicePath = QString::fromLatin1(answer.value(1));
}

SimPeer::~SimPeer()
{
    stop();
}

// The hub holds the answers itself: they must wait at the far end, not here.
void SimPeer::holdReplies()
{
    // Returns only after the hub has answered, so the test does not go on while the request is
    // still on its way.
    m_far->ask("HOLD\n");
}

void SimPeer::releaseReply(int line)
{
    // Sent without waiting for an answer. If one came, it would stay queued and be taken for the
    // answer to the next ask.
    m_far->send("RELEASE " + QByteArray::number(line) + '\n');
}

void SimPeer::stop()
{
    if (m_far->stopped)
        return;
    // Keeps the destructor from asking again after a test has called stop() itself.
    m_far->stopped = true;
    // The reader handles lines in order, so events sent ahead of this answer have reached the peer
    // when ask returns.
    m_far->ask("STOP\n"); // answered once everything the register saw has been told
}

registersim::LineSettings SimPeer::lineSettings() const
{
    const QByteArrayList answer = m_far->ask("LINE\n");
    if (answer.value(0) != "LINE") {
        qWarning("cannot read the line settings: %s", answer.join(' ').constData());
        return {};
    }
    return hub::parseLine(answer);
}
