// A 4 KiB receipt through print_raw to a loopback printer, against a bare connect-write-close of
// the same bytes: the transport's bounded waits (resolver thread, polled connect) should cost
// little next to the connection itself.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "commands/printer.h"
#include "support/loopback_printer.h"

namespace {

tarvo::testing::LoopbackPrinter& printer() {
    static tarvo::testing::LoopbackPrinter instance;
    return instance;
}

const std::vector<std::uint8_t> kReceipt(4096, 0x1B);

void PrintRaw(benchmark::State& state) {
    const tarvo::printer::PrintTarget target =
        tarvo::printer::NetworkTarget{"127.0.0.1", printer().port()};
    for (auto _ : state) {
        auto answer = tarvo::printer::print_raw(target, kReceipt);
        if (!answer) {
            state.SkipWithError(answer.error().message().c_str());
            break;
        }
    }
}
BENCHMARK(PrintRaw)->UseRealTime();

void BareSend(benchmark::State& state) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(printer().port());
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(fd, kReceipt.data(), kReceipt.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(kReceipt.size())) {
            state.SkipWithError("bare send failed");
        }
        ::close(fd);
    }
}
BENCHMARK(BareSend)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
