// The schedule store on PostgreSQL as several servers use it: one database, concurrent
// readers and an importing writer, and connections lost while serving. Runs under
// with_postgres.sh (a private server); skipped without one.

#include "TestDatabase.h"

#include "app/ServerOptions.h"
#include "content/ContentServer.h"
#include "social/SocialServer.h"
#include "store/ScheduleStore.h"

#include "platform/Json.h"
#include "platform/JsonValue.h"

#include <QTest>

namespace {

HttpRequest get(const QByteArray& target)
{
    HttpRequest request;
    request.method = "GET";
    request.target = target;
    request.headers.insert("host", "127.0.0.1");
    request.parseTarget();
    return request;
}

StoreProgramme showAt(int channelId, qint64 start, const QString& title)
{
    StoreProgramme programme;
    programme.channelId = channelId;
    programme.start = start;
    programme.stop = start + 3600;
    programme.title = title;
    return programme;
}

} // namespace

class TestPostgresStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (TestDatabase::postgresServer().isEmpty())
            QSKIP("no PostgreSQL server (run under tests/server/with_postgres.sh)");
    }

    void addressesAreCheckedAndPasswordsNeverShown()
    {
        ScheduleStore nowhere(QStringLiteral("postgresql://orvane:s3cret@127.0.0.1:1/orvane"));
        QVERIFY(!nowhere.isOpen());
        QVERIFY(!nowhere.error().isEmpty());
        QCOMPARE(nowhere.path(), QStringLiteral("postgresql://orvane@127.0.0.1:1/orvane"));
        for (const char* bad : {"postgresql://127.0.0.1:5432", "postgresql://h:0/db", "postgresql:///db"}) {
            const ServerOptions options = ServerOptions::parse(
                {QStringLiteral("demo-data"), QStringLiteral("--db"), QString::fromLatin1(bad)});
            QVERIFY2(options.error.startsWith(QStringLiteral("--db")), bad);
        }
    }

    void serversShareOneDatabaseAndSeeOnlyWhatIsCommitted()
    {
        TestDatabase database;
        ScheduleStore writer(database.address());
        QVERIFY2(writer.isOpen(), qPrintable(writer.error()));
        ScheduleStore reader(database.address()); // another server: the schema is there already
        QVERIFY2(reader.isOpen(), qPrintable(reader.error()));
        StoreChannel channel;
        channel.name = QStringLiteral("Первый");
        channel.xmltvId = QStringLiteral("one.test");
        const int id = writer.upsertChannel(channel);
        QVERIFY(id > 0);
        QCOMPARE(writer.upsertChannel(channel), id); // found again by its XMLTV id
        StoreChannel numbered;
        numbered.id = 40;
        numbered.name = QStringLiteral("Numbered");
        QCOMPARE(writer.upsertChannel(numbered), 40);
        StoreChannel next;
        next.name = QStringLiteral("Next");
        QVERIFY(writer.upsertChannel(next) > 40); // ids given by hand move the sequence on

        // An import in one transaction: nothing of it is seen until it commits.
        QVERIFY(writer.transaction());
        for (int i = 0; i < 50; ++i)
            QVERIFY(writer.upsertProgramme(
                        showAt(id, 1800000000 + i * 3600, QStringLiteral("Ёлка %1").arg(i))) > 0);
        QCOMPARE(reader.programmeCount(), 0);
        QVERIFY(writer.commit());
        QCOMPARE(reader.programmeCount(), 50);
        QCOMPARE(reader.search(1, QStringLiteral("елка 4"), 0, 1900000000, 100).size(), 0); // no city yet
        QVERIFY(writer.addChannelToCity(1, id, 0));
        QCOMPARE(reader.search(1, QStringLiteral("ЕЛКА 4"), 0, 1900000000, 100).size(), 11); // 4, 40–49
        QCOMPARE(reader.search(1, QStringLiteral("100%_"), 0, 1900000000, 100).size(), 0);

        // A newer schema than this server knows is refused.
        QVERIFY(TestDatabase::administer(QStringLiteral("UPDATE schema_version SET version = 99"),
                                         database.name()));
        ScheduleStore newer(database.address());
        QVERIFY(!newer.isOpen());
        QVERIFY(newer.error().contains(QStringLiteral("99")));
    }

    void aLostConnectionAnswers503AndComesBack()
    {
        TestDatabase database;
        ScheduleStore store(database.address());
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        ScheduleStore other(database.address());
        ContentServer content(store);
        QCOMPARE(content.handle(get("/searchcontent/get_service_status.php")).status, 200);

        const QString cut =
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname "
                           "= '%1' AND pid <> pg_backend_pid()")
                .arg(database.name());
        QVERIFY(TestDatabase::administer(cut));
        const HttpResponse down = content.handle(get("/searchcontent/get_service_status.php"));
        QCOMPARE(down.status, 503);
        QVERIFY(JsonValue::map(Json::decode(down.body)).contains(QStringLiteral("ExceptionDetail")));
        QVERIFY(QTest::qWaitFor(
            [&] { return content.handle(get("/searchcontent/get_service_status.php")).status == 200; },
            8000));
        // The microblog service says so too, rather than "no such page".
        SocialServer social(store);
        const HttpRequest picture = get("/profile_images/1.png"); // reads the user
        QVERIFY(social.handle(picture).status != 503);
        QVERIFY(TestDatabase::administer(cut));
        const HttpResponse socialDown = social.handle(picture);
        QCOMPARE(socialDown.status, 503);
        QVERIFY(socialDown.body.contains("130"));
        QVERIFY(QTest::qWaitFor([&] { return social.handle(picture).status != 503; }, 8000));

        // Lost in the middle of an import: nothing of it is written.
        QVERIFY(store.transaction());
        QVERIFY(store.upsertProgramme(showAt(7, 1800000000, QStringLiteral("half"))) > 0);
        QVERIFY(TestDatabase::administer(cut));
        QVERIFY(!store.upsertProgramme(showAt(7, 1800003600, QStringLiteral("half"))));
        QTest::qWait(600); // past the back-off: the rest of the import is still not written alone
        QVERIFY(!store.upsertProgramme(showAt(7, 1800007200, QStringLiteral("half"))));
        QVERIFY(!store.commit());
        QVERIFY(QTest::qWaitFor([&] { return other.available() && other.programmeCount() == 0; }, 8000));
        QVERIFY(QTest::qWaitFor([&] { return store.available(); }, 8000));
        QCOMPARE(store.programmeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPostgresStore)
#include "tst_postgresstore.moc"
