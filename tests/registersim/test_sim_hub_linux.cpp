// sim-hub, the far ends of the Windows tests' COM ports, as the Wine runs use it: several hubs
// (one per test program) naming pseudo-terminals as comN links in one dosdevices folder.
#include "HubProtocol.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HangGuardMs = 30000;

// One sim-hub process serving the dosdevices folder given.
class Hub
{
public:
    explicit Hub(const QString &dosdevices)
    {
        m_process.setProgram(QStringLiteral(SIM_HUB));
        m_process.setArguments({dosdevices});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
            m_process.waitForReadyRead(HangGuardMs);
        m_port = m_process.readLine().trimmed().toUShort();
    }
    ~Hub()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(HangGuardMs);
    }
    quint16 port() const { return m_port; }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(HangGuardMs);
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// A test's connection to a hub: one register.
class Client
{
public:
    explicit Client(quint16 port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_connected = m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr *>(&address),
                                                 sizeof address) == 0;
    }
    ~Client() { hangUp(); }
    bool connected() const { return m_connected; }
    void hangUp()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

    void send(const QByteArray &line) { ::send(m_socket, line.constData(), line.size(), 0); }

    // The next line whose first word is one of kinds; other lines are passed over.
    QByteArrayList next(const QByteArrayList &kinds)
    {
        for (;;) {
            for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
                const QByteArrayList words = m_pending.left(end).split(' ');
                m_pending.remove(0, end + 1);
                if (kinds.contains(words.value(0)))
                    return words;
            }
            pollfd pfd{m_socket, POLLIN, 0};
            char buffer[4096];
            const ssize_t n =
                ::poll(&pfd, 1, HangGuardMs) > 0 ? ::read(m_socket, buffer, sizeof buffer) : 0;
            if (n <= 0)
                return {};
            m_pending.append(buffer, n);
        }
    }

    // A register at a COM name; empty when the hub could not make one.
    QByteArray open(const registersim::Options &options = {})
    {
        send(hub::openRequest(options));
        const QByteArrayList answer = next({"PORT", "FAIL"});
        return answer.value(0) == "PORT" ? answer.value(1) : QByteArray();
    }

private:
    int m_socket = -1;
    bool m_connected = false;
    QByteArray m_pending;
};

// What a program under Wine opens as the COM name: the link in dosdevices, followed.
bool writeThrough(const QString &link, char byte)
{
    const int fd = ::open(QFile::encodeName(link).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, &byte, 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return written;
}

} // namespace

class TestSimHub : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nameStaysWithItsConnection_data();
    void nameStaysWithItsConnection();
    void endTakesAwayOnlyItsOwnLink();
    void nameLeftByAGoneHubIsTaken_data();
    void nameLeftByAGoneHubIsTaken();

private:
    QString link(const QByteArray &comName) const
    {
        return m_dosdevices + QLatin1Char('/') + QString::fromLatin1(comName.toLower());
    }

    std::unique_ptr<QTemporaryDir> m_prefix;
    QString m_dosdevices;
};

void TestSimHub::init()
{
    m_prefix = std::make_unique<QTemporaryDir>();
    QVERIFY(m_prefix->isValid());
    m_dosdevices = m_prefix->filePath(QStringLiteral("dosdevices"));
    QVERIFY(QDir().mkpath(m_dosdevices));
}

void TestSimHub::nameStaysWithItsConnection_data()
{
    QTest::addColumn<bool>("sameHub");
    QTest::newRow("another connection of the same hub") << true;
    QTest::newRow("a connection of another hub in the same prefix") << false;
}

// A register that hangs up leaves its link dangling while its test goes on. A register made
// meanwhile gets a name of its own, and the first one's end takes away only its own link.
void TestSimHub::nameStaysWithItsConnection()
{
    QFETCH(bool, sameHub);
    Hub first(m_dosdevices);
    Hub second(m_dosdevices);
    QVERIFY(first.port() && second.port());

    auto hungUp = std::make_unique<Client>(first.port());
    QVERIFY(hungUp->connected());
    registersim::Options hangUpAtOnce;
    hangUpAtOnce.hangUpAfter = 1;
    const QByteArray hungUpName = hungUp->open(hangUpAtOnce);
    QVERIFY(!hungUpName.isEmpty());
    QVERIFY(writeThrough(link(hungUpName), 'x'));
    QVERIFY(!hungUp->next({"HANGUP"}).isEmpty());
    QVERIFY(!QFileInfo(link(hungUpName)).exists()); // the link dangles

    Client other(sameHub ? first.port() : second.port());
    QVERIFY(other.connected());
    const QByteArray otherName = other.open();
    QVERIFY(!otherName.isEmpty());
    QVERIFY2(otherName != hungUpName,
             "a name that a connection still holds was given to another register");

    hungUp.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(link(hungUpName)).isSymLink(), HangGuardMs);
    QVERIFY(writeThrough(link(otherName), 'y'));
    QCOMPARE(other.next({"BYTES"}).value(1), QByteArray("79"));
}

// Whatever replaced a link while its register was gone (a hub of an older build that took it
// over as left behind), the end of its connection and of its hub leave it.
void TestSimHub::endTakesAwayOnlyItsOwnLink()
{
    QByteArray name;
    const QString other = QStringLiteral("/dev/null");
    {
        Hub hub(m_dosdevices);
        Client client(hub.port());
        registersim::Options hangUpAtOnce;
        hangUpAtOnce.hangUpAfter = 1;
        name = client.open(hangUpAtOnce);
        QVERIFY(!name.isEmpty());
        QVERIFY(writeThrough(link(name), 'x'));
        QVERIFY(!client.next({"HANGUP"}).isEmpty());
        QVERIFY(QFile::remove(link(name)));
        QVERIFY(QFile::link(other, link(name)));
        client.hangUp();
    } // the hub ends, and with it every connection
    QCOMPARE(QFileInfo(link(name)).symLinkTarget(), other);
}

void TestSimHub::nameLeftByAGoneHubIsTaken_data()
{
    QTest::addColumn<QString>("leftBy");
    QTest::newRow("a hub that was killed") << "killed";
    QTest::newRow("a dangling link") << "/nonexistent/device";
    QTest::newRow("a link to a device that lives on") << "/dev/null";
}

// What a hub that is gone left in dosdevices holds no name: the first name goes to the next
// register, and Wine opens that register's device through it.
void TestSimHub::nameLeftByAGoneHubIsTaken()
{
    QFETCH(QString, leftBy);
    QByteArray firstName;
    {
        Hub hub(m_dosdevices);
        Client client(hub.port());
        firstName = client.open();
        QVERIFY(!firstName.isEmpty());
        if (leftBy == QLatin1String("killed")) {
            hub.kill();
            QVERIFY(QFileInfo(link(firstName)).isSymLink());
        }
    }
    if (leftBy != QLatin1String("killed")) {
        QVERIFY(!QFileInfo(link(firstName)).isSymLink()); // a hub that ends removes its links
        QVERIFY(QFile::link(leftBy, link(firstName)));
    }

    Hub hub(m_dosdevices);
    Client client(hub.port());
    QCOMPARE(client.open(), firstName);
    QVERIFY(writeThrough(link(firstName), 'z'));
    QCOMPARE(client.next({"BYTES"}).value(1), QByteArray("7a"));
}

QTEST_GUILESS_MAIN(TestSimHub)
#include "test_sim_hub_linux.moc"
