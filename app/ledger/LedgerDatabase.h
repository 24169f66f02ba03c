#pragma once
// A ledger kept in a PostgreSQL database, as the window reaches it: the libpq connection URI built
// from what a clerk types (never with a password in it), the small dialog that asks for it, and
// the one place the window and its import worker open a ledger, by a file's path or by a URI.
#include "ledger/Ledger.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class TSkinData;
}

// postgresql://role@host:port/database in libpq's syntax, each part percent-encoded. An empty
// host is libpq's default (the local socket), a host starting with / a socket's folder, a host
// with colons an IPv6 address (in brackets); an empty role or database is left for libpq to
// default. A port outside 1..65535 is left out.
std::string PostgresUri(std::string_view host, int port, std::string_view database, std::string_view role);

// Whether the ledger named by `place` is a database (postgresql:// or postgres://), not a file.
bool IsDatabaseUri(const QString& place);

// Opens the ledger at `place`: a database by its URI (never made from here: an empty database
// is set up with talvex-calc roster init), a file by its path as Ledger::Open does. `password`
// serves this one connection to a database and is kept nowhere. Throws LedgerError.
ledger::Ledger OpenLedgerPlace(const QString& place, const QString& password = {});

// What the database dialog gives: the URI and, when the clerk typed one, the password for this
// connection (otherwise libpq reads ~/.pgpass or PGPASSWORD).
struct DatabaseChoice {
    QString uri;
    QString password;
};

// 数据库…: host, port (5432), database and role, with the URI they make shown as they are typed.
class DatabaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatabaseDialog(QWidget* owner);
    DatabaseChoice choice() const;

private:
    void showUri();

    QLineEdit* hostEdit;
    QSpinBox* portBox;
    QLineEdit* databaseEdit;
    QLineEdit* roleEdit;
    QLineEdit* passwordEdit;
    QLabel* uriLabel;
    QPushButton* connectButton;
};

// Asks for a database in that dialog; nothing when the clerk cancels.
std::optional<DatabaseChoice> AskDatabase(QWidget* owner, platform::TSkinData* skin);
