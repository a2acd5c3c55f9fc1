#pragma once

#include <QString>

#include <optional>

// Where the schedule store lives: a SQLite file (a path), or a PostgreSQL database given as
// "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB" (port 5432 when none). A password may also
// come from the environment (PGPASSWORD) or ~/.pgpass, as libpq reads them.
struct StoreAddress
{
    bool postgres = false;
    QString file; // SQLite
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;

    // A path, or a postgresql:// (or postgres://) address; nullopt with a reason when the
    // address is not usable.
    static std::optional<StoreAddress> parse(const QString& text, QString* error = nullptr);
    static bool isPostgres(const QString& text);
    // The address as it may be shown and logged: never with the password.
    QString display() const;
};
