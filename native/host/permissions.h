#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::host {

/// Which host commands (`plugin:<service>|<command>`) each window may call. A window label
/// matches a rule exactly, or by prefix when the rule ends in "*". Anything not allowed is
/// refused, including every command of a window no rule names.
class PermissionTable {
public:
    struct Rule {
        std::string window_pattern;
        std::set<std::string, std::less<>> commands;
    };

    PermissionTable() = default;
    explicit PermissionTable(std::vector<Rule> rules) : rules_(std::move(rules)) {}

    [[nodiscard]] bool allows(std::string_view window_label, std::string_view command) const;

    /// How many commands a window may call (for checks of the table itself).
    [[nodiscard]] std::size_t allowed_count(std::string_view window_label) const;

private:
    [[nodiscard]] const Rule* rule_for(std::string_view window_label) const;

    std::vector<Rule> rules_;
};

}  // namespace tarvo::host
