#pragma once
// What the PostgreSQL ledger tests share: the tests' own server (the one ctest's fixture started,
// named by TALVEX_TEST_PGHOST, or else one this program starts with pg_server.sh and stops at its
// end), a fresh database per test owned by the role `office`, URIs for it as any role, and psql
// run as a clerk would run it.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pg_test {

inline std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// pg_server.sh start|stop|kill|restart DIR; throws when it fails.
inline void ServerScript(const std::string& what, const std::string& dir)
{
    int status = 0;
    const std::string out =
        Shell("bash '" TALVEX_PG_SERVER_SCRIPT "' " + what + " '" + dir + "' 2>&1", &status);
    if (status != 0)
        throw std::runtime_error("pg_server.sh " + what + " failed: " + out);
}

// A server of its own, started now and stopped (and its folder removed) at the end.
class OwnServer {
public:
    OwnServer() : dir_("/tmp/talvex-pg-" + std::to_string(getpid()) + "-" + std::to_string(++Count()))
    {
        ServerScript("start", dir_);
    }
    ~OwnServer()
    {
        try {
            ServerScript("stop", dir_);
        } catch (const std::exception&) {}
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    const std::string& Host() const { return dir_; }

private:
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    std::string dir_;
};

// The socket folder of the server every test of this program shares.
inline const std::string& SharedHost()
{
    static const std::unique_ptr<OwnServer> own = [] {
        const char* given = std::getenv("TALVEX_TEST_PGHOST");
        return given != nullptr && *given != '\0' ? nullptr : std::make_unique<OwnServer>();
    }();
    static const std::string host = own ? own->Host() : std::getenv("TALVEX_TEST_PGHOST");
    return host;
}

inline std::string Conninfo(const std::string& host, const std::string& role, const std::string& db)
{
    return "host=" + host + " port=5432 user=" + role + " dbname=" + db;
}

// Runs SQL as the server's superuser; throws with the server's message.
inline void Admin(const std::string& host, const std::string& sql, const std::string& db = "postgres")
{
    PGconn* conn = PQconnectdb(Conninfo(host, "postgres", db).c_str());
    const std::unique_ptr<PGconn, void (*)(PGconn*)> closer(conn, PQfinish);
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + message);
}

struct PsqlRun {
    std::string out; // -At: rows one a line, columns split by |
    int status = -1;
};

// A fresh database for the running test, owned by `office`; dropped at the end.
class Database {
public:
    explicit Database(std::string host = SharedHost())
        : host_(std::move(host)),
          name_("talvex_" + std::to_string(getpid()) + "_" + std::to_string(++Count()))
    {
        Admin(host_, "CREATE DATABASE " + name_ + " OWNER office");
    }
    ~Database()
    {
        try {
            Admin(host_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception&) {}
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Host() const { return host_; }
    std::string Uri(const std::string& role = "office") const
    {
        return "postgresql://" + role + "@/" + name_ + "?host=" + host_ + "&port=5432";
    }
    void AsAdmin(const std::string& sql) const { Admin(host_, sql, name_); }
    // psql as `role`, as a clerk would type it.
    PsqlRun Psql(const std::string& role, const std::string& sql) const
    {
        std::string quoted;
        for (const char c : sql)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        PsqlRun run;
        run.out = Shell("psql -X -q -At -v ON_ERROR_STOP=1 -d '" + Conninfo(host_, role, name_) + "' -c '" +
                            quoted + "' 2>&1",
                        &run.status);
        return run;
    }

    // Runs a file of SQL (a dump) as `role`; throws with psql's words when it fails.
    void PsqlFile(const std::string& role, const std::string& file) const
    {
        int status = -1;
        const std::string out = Shell("psql -X -q -v ON_ERROR_STOP=1 -d '" + Conninfo(host_, role, name_) +
                                          "' -f '" + file + "' 2>&1",
                                      &status);
        if (status != 0)
            throw std::runtime_error("psql -f " + file + ": " + out);
    }

private:
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    std::string host_;
    std::string name_;
};

#ifdef TALVEX_CALC_PATH
// talvex-calc with `args`, its standard output and errors together.
inline std::string Calc(const std::vector<std::string>& args, int* status)
{
    std::string command = "'" TALVEX_CALC_PATH "'";
    for (const std::string& a : args) {
        command += " '";
        for (const char c : a)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    return Shell(command + " 2>&1", status);
}
#endif

} // namespace pg_test
