// The data layer: the cursor's moves, ends and writes, Null against empty text, and which
// database files the program takes and which it refuses untouched.

#include <QtTest>

#include "data/connection.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "data/server.h"
#include "support/testsupport.h"
#include "ui/program/module1.h"
#include "ui/program/userfolder.h"

namespace {

// What a step of a cursor story gives: the key at the cursor, BOF, EOF, "empty", "ok" for a
// write that went through and "!" for any step that threw.
QString Where(Recordset& set) {
  if (set.Bof() && set.Eof()) return QStringLiteral("empty");
  if (set.Bof()) return QStringLiteral("BOF");
  if (set.Eof()) return QStringLiteral("EOF");
  return set.Field(QStringLiteral("CID")).value_or(QStringLiteral("~"));
}

QString Step(Recordset& set, const QString& step) {
  try {
    const QChar op = step.at(0);
    if (op == 'F') set.MoveFirst();
    if (op == 'P') set.MovePrevious();
    if (op == 'N') set.MoveNext();
    if (op == 'L') set.MoveLast();
    if (op == 'R') set.Requery();
    if (op == 'X') Sql(QStringLiteral("delete from customer where CID=?"), {step.mid(1)});
    if (op == 'X') return QStringLiteral("-");
    if (op == 'U') set.SetField(QStringLiteral("cust_NAME"), QStringLiteral("x"));
    if (op == 'U') set.Update();
    if (op == 'D') set.Delete();
    if (op == 'U' || op == 'D') return QStringLiteral("ok");
    return Where(set);
  } catch (const DataError&) {
    set.CancelUpdate();
    return QStringLiteral("!");
  }
}

}  // namespace

class TestData : public QObject {
  Q_OBJECT

 private slots:
  void cursor_data();
  void cursor();
  void nullAndEmptyTextStayApart();
  void addRows_data();
  void addRows();
  void files_data();
  void files();
  void damagedWhileOpen();
  void userFolderIsPrivate();
  void serverAddress_data();
  void serverAddress();
};

void TestData::cursor_data() {
  QTest::addColumn<int>("customers");  // K1 .. Kn
  QTest::addColumn<QString>("steps");  // F P N L first/previous/next/last, R requery, D delete,
                                       // U write the name, Xkey another program deletes key
  QTest::addColumn<QString>("results");
  QTest::addColumn<QString>("names");  // the names in the file afterwards, by number
  auto row = [](const char* name, int n, const char* steps, const char* results,
                const char* names) { QTest::newRow(name) << n << steps << results << names; };
  row("empty table", 0, "N F L", "! ! !", "");
  row("forward past the end", 3, "N N N N", "K2 K3 EOF !", "1,2,3");
  row("back from EOF", 3, "L N P", "K3 EOF K3", "1,2,3");
  row("back past the start", 3, "P P N", "BOF ! K1", "1,2,3");
  row("last, then first", 1, "L F P", "K1 K1 BOF", "1");
  row("a write stores the current row only", 3, "N U L", "K2 ok K3", "1,x,3");
  row("delete the middle row", 3, "N D P N N", "K2 ok K1 K3 EOF", "1,3");
  row("nothing to write or delete on a deleted row", 3, "N D U D N", "K2 ok ! ! K3", "1,3");
  row("delete the first row, then requery", 3, "D P R", "ok BOF K2", "2,3");
  row("a row another program deleted", 3, "N XK2 U D R", "K2 - ! ! K1", "1,3");
}

void TestData::cursor() {
  QFETCH(int, customers);
  QFETCH(QString, steps);
  QFETCH(QString, results);
  QFETCH(QString, names);
  TestEnv env;
  CreateDatabase();
  AddNumberedCustomers(customers);
  Connection db;
  OpenDatabase(db, kDatabaseFile);
  Recordset set;
  set.Open(QStringLiteral("customer"), db);
  QCOMPARE(Where(set), customers ? "K1" : "empty");
  QStringList seen;
  for (const QString& step : steps.split(' ')) seen << Step(set, step);
  QCOMPARE(seen.join(' '), results);
  QStringList inFile;
  for (const auto& row : Rows("select Cust_name from customer order by rowid"))
    inFile << QString(*row[0]).remove("Customer ");
  QCOMPARE(inFile.join(','), names);
}

// Null, the empty text and the text "NULL" are stored and read back as three values.
void TestData::nullAndEmptyTextStayApart() {
  TestEnv env;
  CreateDatabase();
  Connection db;
  OpenDatabase(db, kDatabaseFile);
  Recordset set;
  set.Open(QStringLiteral("family"), db);
  const QVector<Value> values{Value(), QString(), QStringLiteral("NULL")};
  for (const Value& value : values) {
    set.AddNew();
    set.SetField(QStringLiteral("cid"), QStringLiteral("A"));
    set.SetField(3, value);
    set.Update();
  }
  QVector<Value> stored, read;
  for (const auto& row : ChildRows("family", "A")) stored << row[1];
  for (set.Requery(); !set.Eof(); set.MoveNext()) read << set.Field(QStringLiteral("FAM_NAME"));
  QCOMPARE(stored, values);
  QCOMPARE(read, values);
}

void TestData::addRows_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("null");
  auto row = [](const char* name, const QString& text, bool null = false) {
    QTest::newRow(name) << text << null;
  };
  row("plain", QStringLiteral("Ann Lee"));
  row("Null", QString(), true);
  row("empty text", QStringLiteral(""));
  row("the text NULL", QStringLiteral("NULL"));
  row("double quote", QStringLiteral("say \"hi\""));
  row("backslash", QStringLiteral("C:\\dir\\"));
  row("braces, comma, quote", QStringLiteral("{a,b}' x"));
  row("blanks and a line break", QStringLiteral(" two\nlines "));
  row("Chinese", QStringLiteral("王小明"));
}

// Rows added in one go are stored as given, and read back through the set as stored.
void TestData::addRows() {
  QFETCH(QString, text);
  QFETCH(bool, null);
  const Value value = null ? Value() : Value(text);
  TestEnv env;
  CreateDatabase();
  Connection db;
  OpenDatabase(db, kDatabaseFile);
  Recordset set;
  set.Open(QStringLiteral("select * from family where CID='A'"), db);
  const QList<int> columns{set.Ordinal(QStringLiteral("CID")), 2, 3, 4};
  set.AddRows(columns, {{QStringLiteral("A"), value, QStringLiteral("x")},
                        {QStringLiteral("A"), QStringLiteral("y"), value, value}});
  const QVector<QVector<Value>> expected{{value, QStringLiteral("x"), Value()},
                                         {QStringLiteral("y"), value, value}};
  QVector<QVector<Value>> stored;
  for (const auto& row : ChildRows("family", "A")) stored << row.mid(0, 3);
  QCOMPARE(stored, expected);
  QVector<QVector<Value>> read;
  QCOMPARE(set.Field(2), expected[1][0]);  // the last row is current
  for (set.MoveFirst(); !set.Eof(); set.MoveNext())
    read << QVector<Value>{set.Field(2), set.Field(3), set.Field(4)};
  QCOMPARE(read, expected);
}

void TestData::files_data() {
  QTest::addColumn<QString>("file");   // a change to a new file, or how the file is made
  QTest::addColumn<QString>("cause");  // "" when the file is taken
  // Whether the case makes sense for a server database, which has no file and no letter case.
  QTest::addColumn<bool>("server");
  auto row = [](const char* name, const QString& file, const QString& cause, bool server) {
    QTest::newRow(name) << file << cause << server;
  };
  row("no file: created for its owner only", "none", "", true);
  row("zero bytes: tables created", "zero", "", false);
  row("customer key in lower case", "alter table customer rename column CID to cid", "", false);
  row("customer name in upper case", "alter table customer rename Cust_name to CUST_NAME", "",
      false);
  row("list column in other case", "alter table insurance rename Insur_type to INSUR_TYPE", "",
      false);
  row("row number named otherwise", "alter table family rename column ID to No", "", false);
  row("tables named in capitals",
      "alter table customer rename to c;alter table c rename to Customer", "", true);
  row("family without CID", "alter table family rename column CID to Owner", "family", true);
  row("contact with CID renamed", "alter table contact rename column CID to Cont_x", "contact",
      true);
  // A file without the column comes from elsewhere: it has no quick find triggers naming it.
  row("customer without e-mail",
      QString(OnServer() ? ""
                         : "drop trigger quickfind_customer_insert;"
                           "drop trigger quickfind_customer_update;"
                           "drop trigger quickfind_customer_delete;") +
          "alter table customer drop column Cust_email",
      "Cust_email", true);
  for (const TableLayout& table : Tables())
    QTest::addRow("no table %s", qPrintable(table.name))
        << "drop table " + table.name << table.name << true;
  row("only a foreign table", "foreign", "customer", true);
  row("a text file", "text", "not a database", false);
}

void TestData::files() {
  QFETCH(QString, file);
  QFETCH(QString, cause);
  QFETCH(bool, server);
  if (OnServer() && !server) QSKIP("a case of database files");
  TestEnv env;
  QFile out(env.DbPath());
  if (file == "zero" || file == "text") {
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file == "text" ? "C_No;Name\nA001;Alice\n" : "");
    out.close();
  } else if (file == "foreign") {
    Sql("create table notes (line text)");
  } else if (file != "none") {
    CreateDatabase();
    for (const QString& statement : file.split(';')) Sql(statement);
  }
  const QByteArray before = FileBytes(env.DbPath());
  Connection db;
  try {
    OpenDatabase(db, kDatabaseFile);
    QVERIFY2(cause.isEmpty(), "the file was taken");
  } catch (const DataError& error) {
    QVERIFY2(!cause.isEmpty(), qPrintable(error.message()));
    QVERIFY2(error.message().contains(OnServer() ? "on server" : kDatabaseFile) &&
                 error.message().contains(cause),
             qPrintable(error.message()));
    QVERIFY(!db.IsOpen());
    QCOMPARE(FileBytes(env.DbPath()), before);
    QVERIFY(!QFile::exists(env.DbPath() + "-journal"));
    return;
  }
  if (file == "none" && !OnServer())
    QCOMPARE(QFile::permissions(env.DbPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
  // The lists are written by position and the customer by name, whatever the names' case.
  Recordset family, customer;
  family.Open(QStringLiteral("family"), db);
  family.AddNew();
  for (int k = 1; k < 10; ++k) family.SetField(k, QStringLiteral("c%1").arg(k));
  family.Update();
  QCOMPARE(ChildRows("family", "c1").value(0).value(7), Value("c9"));
  customer.Open(QStringLiteral("customer"), db);
  customer.AddNew();
  customer.SetField(QStringLiteral("Cust_name"), QStringLiteral("Anna"));
  customer.Update();
  QCOMPARE(Count("select count(*) from customer where Cust_name='Anna'"), 1);
}

// A file damaged while the program has it open is named and called damaged.
void TestData::damagedWhileOpen() {
  if (OnServer()) QSKIP("a case of database files");
  TestEnv env;
  CreateDatabase();
  Connection db;
  OpenDatabase(db, kDatabaseFile);
  QFile file(env.DbPath());
  QVERIFY(file.open(QIODevice::ReadWrite));
  file.write(QByteArray(32, 'x'));
  file.close();
  try {
    db.Execute(QStringLiteral("insert into customer (CID) values ('A')"));
    QFAIL("written to a damaged file");
  } catch (const DataError& error) {
    QVERIFY2(error.message().contains(QFileInfo(env.DbPath()).absoluteFilePath() + " is damaged"),
             qPrintable(error.message()));
  }
}

// Started from the menu, the data goes to ~/Qel, made readable by its owner only.
void TestData::userFolderIsPrivate() {
  TestEnv env;
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(env.Dir()));
  const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
  EnterUserFolder();
  QCOMPARE(QDir::currentPath(), QDir(env.Dir()).filePath("Qel"));
  QCOMPARE(QFileInfo(QDir::currentPath()).permissions() & 0x7777,
           QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
               QFile::WriteUser | QFile::ExeUser);
}

// QEL_DATABASE taken apart as libpq reads it, named in messages by database and server; a
// password in it, in any of the ways libpq takes one, is refused.
void TestData::serverAddress_data() {
  QTest::addColumn<QString>("uri");
  QTest::addColumn<QString>("read");  // described, the user, the options; or the refusal
  auto row = [](const char* name, const QString& uri, const QString& read) {
    QTest::newRow(name) << uri << read;
  };
  row("URI over TLS", "postgresql://alice@db.agency.example:5433/agency?sslmode=verify-full",
      "database \"agency\" on server db.agency.example|5433|alice|sslmode='verify-full'");
  row("key=value on a socket, no database named", "host=/tmp/qel user=bob connect_timeout=10",
      "database \"bob\" on server this machine|-1|bob|connect_timeout='10'");
  row("an option with an apostrophe and a backslash",
      "host=h dbname=d application_name='it\\'s\\\\x'",
      "database \"d\" on server h|-1||application_name='it\\'s\\\\x'");
  const char* refused = "holds a password";
  row("password in the URI's user part", "postgresql://alice:secret@db.agency.example/agency",
      refused);
  row("password as a URI parameter", "postgresql://alice@db.agency.example/agency?password=secret",
      refused);
  row("password as key=value", "host=h user=alice password=secret", refused);
  row("not a URI", "postgresql://[oops", "not a PostgreSQL connection URI");
}

void TestData::serverAddress() {
  QFETCH(QString, uri);
  QFETCH(QString, read);
  QString got;
  try {
    const ServerAddress address = ParseServerUri(uri);
    got = QStringLiteral("%1|%2|%3|%4")
              .arg(address.Describe())
              .arg(address.port)
              .arg(address.user, address.options.join(' '));
  } catch (const DataError& error) {
    got = error.message();
  }
  QVERIFY2(got == read || (!read.contains('|') && got.contains(read)), qPrintable(got));
}

QTEST_MAIN(TestData)
#include "tst_data.moc"
