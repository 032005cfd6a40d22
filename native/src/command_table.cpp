/*
 * Finds commands by name, runs them and turns each outcome into an answer to the calling window.
 * `dispatch` chooses the thread from the row, and its three ways all end in `run_and_answer`. That
 * function checks the window first, then lets the row decode its arguments and run, and maps the
 * result or exception to resolve or reject.
 */
#include "command_table.h"

#include "runtime.h"

namespace tarvo {

// The row keeps only a view of `refusal`, so the text must outlive the table, as a string literal
// does.
CommandRow main_window_only(CommandRow row, std::string_view refusal) {
    row.main_window_only = true;
    row.not_main_window_error = refusal;
    return row;
}

CommandRow on_failure(CommandRow row, std::string_view error) {
    row.failure_error = error;
    return row;
}

CommandTable::CommandTable(std::vector<CommandRow> rows) : rows_(std::move(rows)) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::size_t length = rows_[i].name.size();
        if (by_length_.size() <= length) {
            // Slot n lists the rows whose names have n characters: names of 4 and 9 characters
            // give 10 slots, with only slots 4 and 9 filled.
            by_length_.resize(length + 1);
        }
        // Indexes go in ascending order, so of two rows with the same name `find` returns the
        // earlier.
        by_length_[length].push_back(i);
    }
}

const CommandRow* CommandTable::find(std::string_view name) const {
    if (name.size() >= by_length_.size()) {
        return nullptr;
    }
    for (const std::size_t i : by_length_[name.size()]) {
        if (rows_[i].name == name) {
            return &rows_[i];
        }
    }
    return nullptr;
}

void run_and_answer(const CommandRow& row, const host::InvokeMessage& message,
                    const CallContext& context) {
    const host::Responder& responder = message.responder;
    if (row.main_window_only && context.window_label != "main") {
        responder.reject(row.not_main_window_error.empty() ? host::permission_error(row.name, context.window_label)
                                                           : std::string(row.not_main_window_error));
        return;
    }
    try {
        CommandResult result = row.run(message.args, context);
        if (result.ok()) {
            responder.resolve(std::move(result).value());
        } else {
            responder.reject(result.error().message());
        }
    } catch (const ArgumentError& e) {
        // Must stand before the `std::exception` handler: `ArgumentError` derives from it, and a
        // bad argument would otherwise get the row's failure text.
        responder.reject(e.what());
    } catch (const std::exception& e) {
        responder.reject(row.failure_error.empty()
                             ? "command " + std::string(row.name) + " failed: " + e.what()
                             : std::string(row.failure_error));
    } catch (...) {
        responder.reject(row.failure_error.empty() ? "command " + std::string(row.name) + " failed"
                                                   : std::string(row.failure_error));
    }
}

bool CommandTable::dispatch(host::InvokeMessage& message, const CallContext& context) const {
    const CommandRow* row = find(message.command);
    if (row == nullptr) {
        return false;
    }
    switch (row->runs) {
        case Runs::Inline:
            run_and_answer(*row, message, context);
            break;
        case Runs::Task:
            // The message is moved only after the lookup succeeded. The task owns message and
            // context but merely points at the row, so the table must outlive it.
            context.runtime->spawn([row, message = std::move(message), context] {
                run_and_answer(*row, message, context);
            });
            break;
        case Runs::BlockingTask:
            context.runtime->spawn_blocking([row, message = std::move(message), context] {
                run_and_answer(*row, message, context);
            });
            break;
    }
    return true;
}

}  // namespace tarvo
