// The LAN display server on its own, for the display page's browser journey: it serves the
// embedded page on 127.0.0.1, writes each event for the till window to standard output as one
// JSON line, and takes one JSON command a line on standard input. It ends when its input ends.
//
//   ready:    {"ready":{"port":N}}
//   events:   {"event":"customer-display:lan-to-till","payload":{...}}
//   commands: {"cmd":"broadcast","frame":"..."}  {"cmd":"pair"} -> {"pairing":{...}}
//             {"cmd":"rekey","secret":"..."} (every display's key is revoked)

#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app_events.h"
#include "context/context.h"
#include "lan_display/lan_display.h"
#include "runtime.h"

namespace {

std::mutex output_lock;

void write_line(const nlohmann::json& line) {
    std::lock_guard lock(output_lock);
    std::cout << line.dump() << '\n' << std::flush;
}

class StdoutEvents final : public tarvo::AppEvents {
  public:
    void emit_to_main(std::string_view event, const nlohmann::json& payload) override {
        write_line({{"event", event}, {"payload", payload}});
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lan_display_fixture <display key>\n";
        return 2;
    }
    auto context = tarvo::context::generate();
    if (!context.ok()) {
        std::cerr << context.error().message() << '\n';
        return 1;
    }
    StdoutEvents events;
    tarvo::Runtime runtime{2, 2};
    tarvo::lan::LanOptions options;
    options.bind_address = "127.0.0.1";
    options.probe_host = "127.0.0.1";
    tarvo::lan::LanDisplay lan(tarvo::lan::catalog_of(context->assets), options);
    const std::string main_window(tarvo::lan::kMainWindow);
    const auto started = lan.start(main_window, runtime, events, {.secret = argv[1], .port = 0});
    if (!started.ok()) {
        std::cerr << started.error().message() << '\n';
        return 1;
    }
    write_line({{"ready", {{"port", started->at("port")}}}});

    std::string line;
    while (std::getline(std::cin, line)) {
        const nlohmann::json command = nlohmann::json::parse(line, nullptr, false);
        const std::string name = command.is_object() ? command.value("cmd", "") : "";
        if (name == "broadcast") {
            const auto sent = lan.broadcast(main_window, command.value("frame", ""));
            if (!sent.ok()) {
                write_line({{"error", sent.error().message()}});
            }
        } else if (name == "pair") {
            const auto offer = lan.open_pairing(main_window);
            write_line(offer.ok() ? nlohmann::json{{"pairing", *offer}}
                                  : nlohmann::json{{"error", offer.error().message()}});
        } else if (name == "rekey") {
            const auto rekeyed =
                lan.start(main_window, runtime, events, {.secret = command.value("secret", ""), .port = 0});
            write_line(rekeyed.ok() ? nlohmann::json{{"rekeyed", true}}
                                    : nlohmann::json{{"error", rekeyed.error().message()}});
        } else {
            write_line({{"error", "unknown command"}});
        }
    }
    lan.stop_lan_server();
    return 0;
}
