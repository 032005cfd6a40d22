// The SQL service on SQLite: databases are files in the application's configuration folder,
// foreign keys are on, and values are always bound, never written into the SQL text.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <glib.h>

#include "host/services.h"

namespace tarvo::host {

namespace {

using nlohmann::json;

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

// Connections are keyed by the full name, prefix included, so load, run and close must be given
// the same `sqlite:app.db`. A map entry owns its connection, and erasing the entry closes it. run
// holds `mutex_` until its statement is done, so close cannot take a connection away from it.
class Databases {
public:
    explicit Databases(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Loading a name again keeps the first connection and answers the same name. `sqlite:app.db`
    // yields the file `app.db`; a name without the prefix yields an empty one and is refused.
    // Refusing slashes, `.` and `..` keeps the file directly inside `folder_`.
    Result<json> load(const std::string& name) {
        constexpr std::string_view prefix = "sqlite:";
        const std::string file = name.starts_with(prefix) ? name.substr(prefix.size()) : "";
        if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") {
            return Error{"invalid database name " + name + " (expected sqlite:<file name>)", {}};
        }
        std::lock_guard lock(mutex_);
        if (open_.contains(name)) return json(name);
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        sqlite3* raw = nullptr;
        const int code = sqlite3_open_v2((folder_ / file).c_str(), &raw,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // SQLite can hand back a handle even when the open failed, so the handle gets its owner
        // before `code` is checked.
        Database db(raw, sqlite3_close_v2);
        if (code != SQLITE_OK) return Error{"cannot open " + name + ": " + sqlite3_errstr(code), {}};
        // SQLite keeps this setting per connection, not in the file, so it is set on each open.
        sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db.get(), 5000);
        open_.emplace(name, std::move(db));
        return json(name);
    }

    // Needs an earlier load of the same name. With `rows` the answer is an array of row objects,
    // empty when nothing matched; otherwise it is the change count and last row id, such as [1, 7]
    // after one insert that got row id 7.
    Result<json> run(const std::string& name, const std::string& query, const json& values, bool rows) {
        std::lock_guard lock(mutex_);
        const auto found = open_.find(name);
        if (found == open_.end()) return Error{"database not loaded: " + name, {}};
        sqlite3* db = found->second.get();
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), static_cast<int>(query.size()), &raw, &tail) != SQLITE_OK) {
            return Error{std::string("SQL error: ") + sqlite3_errmsg(db), {}};
        }
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
        // SQLite compiles just the first statement and points `tail` at the rest: `SELECT 1; `
        // leaves a blank and passes, `SELECT 1; SELECT 2` is refused before anything runs.
        if (std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
            return Error{"one statement per call", {}};
        }
        if (!values.is_array()) return Error{"values must be an array", {}};
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers parameters from 1, so values[0] goes to index 1. A surplus value
            // fails as out of range; a parameter without a value stays NULL.
            if (const std::optional<Error> error = bind(raw, static_cast<int>(i + 1), values[i])) return *error;
        }
        json out = json::array();
        int step = SQLITE_ROW;
        // Unwanted rows are still stepped through, because the statement is complete only at
        // SQLITE_DONE.
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            if (rows) out.push_back(row(raw));
        }
        if (step != SQLITE_DONE) return Error{std::string("SQL error: ") + sqlite3_errmsg(db), {}};
        if (rows) return out;
        return json::array({sqlite3_changes(db), sqlite3_last_insert_rowid(db)});
    }

    void close(const std::optional<std::string>& name) {
        std::lock_guard lock(mutex_);
        // Without a name, all connections are closed; a name that is not open changes nothing.
        if (name) {
            open_.erase(*name);
        } else {
            open_.clear();
        }
    }

private:
    static std::optional<Error> bind(sqlite3_stmt* statement, int index, const json& value) {
        int code = SQLITE_OK;
        if (value.is_null()) {
            code = sqlite3_bind_null(statement, index);
        } else if (value.is_boolean()) {
            code = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
        } else if (value.is_number_integer()) {
            code = sqlite3_bind_int64(statement, index, value.get<sqlite3_int64>());
        } else if (value.is_number()) {
            code = sqlite3_bind_double(statement, index, value.get<double>());
        } else {
            // Arrays and objects are stored as their JSON text, so [1,2] becomes the string
            // `[1,2]`. `text` dies with this block, hence SQLITE_TRANSIENT, which makes SQLite
            // take its own copy.
            const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            code = sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (code != SQLITE_OK) return Error{"cannot bind value " + std::to_string(index) + ": " + sqlite3_errstr(code), {}};
        return std::nullopt;
    }

    // Reads the row the statement stands on, so it is valid only right after SQLITE_ROW. Keys are
    // column names: when two columns are both called `id`, the later one replaces the earlier,
    // unless the query renames one with AS.
    static json row(sqlite3_stmt* statement) {
        json out = json::object();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const char* name = sqlite3_column_name(statement, column);
            switch (sqlite3_column_type(statement, column)) {
                case SQLITE_INTEGER: out[name] = sqlite3_column_int64(statement, column); break;
                case SQLITE_FLOAT: out[name] = sqlite3_column_double(statement, column); break;
                case SQLITE_NULL: out[name] = nullptr; break;
                case SQLITE_BLOB: {
                    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
                    // A blob becomes a JSON array of byte values; an empty blob has length 0 and
                    // gives an empty array.
                    out[name] = std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, column));
                    break;
                }
                default:
                    out[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            }
        }
        return out;
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::string, Database, std::less<>> open_;
};

json values_arg(const json& args) {
    // A missing or null `values` means no parameters. Other types pass through unchanged, and run
    // refuses them unless they are arrays.
    if (!args.contains("values") || args.at("values").is_null()) return json::array();
    return args.at("values");
}

}  // namespace

// Statements run one after the other on a thread of the service's own: a database that another
// process holds locked waits there, not in the window.
void register_sql_service(CommandRouter& router, const ServiceEnv& env) {
    // The handlers share this one object, which is how execute and select find what load opened.
    auto databases = std::make_shared<Databases>(env.sql_folder);
    auto worker = std::make_shared<SerialWorker>();
    router.add("plugin:sql|load", worker_handler(worker, [databases](const json& args, std::string_view) {
                   return databases->load(string_arg(args, "db"));
               }));
    router.add("plugin:sql|execute", worker_handler(worker, [databases](const json& args, std::string_view) {
                   return databases->run(string_arg(args, "db"), string_arg(args, "query"), values_arg(args), false);
               }));
    router.add("plugin:sql|select", worker_handler(worker, [databases](const json& args, std::string_view) {
                   return databases->run(string_arg(args, "db"), string_arg(args, "query"), values_arg(args), true);
               }));
    router.add("plugin:sql|close", worker_handler(worker, [databases](const json& args, std::string_view) -> Result<json> {
                   databases->close(optional_string_arg(args, "db"));
                   return json(true);
               }));
}

}  // namespace tarvo::host
