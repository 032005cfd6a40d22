/*
 * Checks raw printing from the decoding of arguments down to the bytes a printer receives,
 * comparing most outcomes as the text error_of gives. Network cases print to loopback sockets and
 * pass in their own resolver where the name look-up matters. CupsPrinting goes through a real
 * private scheduler, while ScriptedCups puts shell scripts first on PATH and reads back the log of
 * calls they leave. Some cases change PATH or CUPS_SERVER for the whole process, so they must not
 * run beside other CUPS cases in the same process. Timed cases check lower bounds as well as upper
 * ones where the wait itself is the behaviour under test.
 */
#include "commands/printer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/arguments.h"
#include "commands/cups_queue.h"
#include "commands/network_printer.h"
#include "support/loopback_printer.h"
#include "support/private_cups.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tarvo::printer::NetworkTarget;
using tarvo::printer::print_raw;
using tarvo::printer::SystemTarget;
using tarvo::testing::LoopbackPrinter;
using tarvo::testing::PrivateCups;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> receipt(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The cast keeps the low eight bits, so i = 37 gives 259 and then 3. As 7 is odd, any 256
        // entries in a row hold each value once; a short receipt(8) is just 0, 7, 14 up to 49.
        bytes[i] = static_cast<std::uint8_t>(i * 7);  // every byte value, NUL and 0xFF included
    }
    return bytes;
}

// Folds success and failure into one string, so a failed comparison prints the error that came
// instead.
std::string error_of(const tarvo::host::Result<std::nullptr_t>& result) {
    return result.ok() ? "success" : result.error().message();
}

// ---- arguments -------------------------------------------------------------------------------

TEST(PrintTargetDecoding, AcceptsBothKindsAndIgnoresOtherFields) {
    auto network = tarvo::printer::decode_print_target(
        json{{"kind", "network"}, {"host", " 10.0.0.5 "}, {"port", 9100}, {"label", "bar"}});
    ASSERT_TRUE(network.ok());
    const auto& printer = std::get<NetworkTarget>(*network);
    EXPECT_EQ(printer.host, " 10.0.0.5 ");  // trimmed by the transport, not by decoding
    EXPECT_EQ(printer.port, 9100);

    auto system = tarvo::printer::decode_print_target(json{{"kind", "system"}, {"queue", " Q"}});
    ASSERT_TRUE(system.ok());
    EXPECT_EQ(std::get<SystemTarget>(*system).queue, " Q");

    // 65535 is the highest port sixteen bits can hold; 65536 is among the refused targets below.
    auto edge_port = tarvo::printer::decode_print_target(
        json{{"kind", "network"}, {"host", "h"}, {"port", 65535}});
    ASSERT_TRUE(edge_port.ok());
    EXPECT_EQ(std::get<NetworkTarget>(*edge_port).port, 65535);
}

TEST(PrintTargetDecoding, RefusesMalformedTargets) {
    // Each text is valid JSON, so the refusal comes from decoding and not from the parser. The
    // cases cover values that are no object, an unknown or differently cased kind, missing or
    // wrongly typed fields, and ports that are negative, too large, fractional or given as text.
    for (const char* text : {
             R"(null)",
             R"("system")",
             R"([])",
             R"({})",
             R"({"kind": "usb", "queue": "Q"})",
             R"({"kind": "System", "queue": "Q"})",
             R"({"kind": 1, "queue": "Q"})",
             R"({"kind": "system"})",
             R"({"kind": "system", "queue": 5})",
             R"({"kind": "network", "port": 9100})",
             R"({"kind": "network", "host": 1, "port": 9100})",
             R"({"kind": "network", "host": "h"})",
             R"({"kind": "network", "host": "h", "port": -1})",
             R"({"kind": "network", "host": "h", "port": 65536})",
             R"({"kind": "network", "host": "h", "port": 9100.5})",
             R"({"kind": "network", "host": "h", "port": "9100"})",
         }) {
        auto decoded = tarvo::printer::decode_print_target(json::parse(text));
        // Stops the test here on an unexpected success, because the next line reads the error.
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_EQ(decoded.error().code, tarvo::commands::kArgumentInvalid) << text;
    }
}

TEST(PrintBytesDecoding, TakesIntegersFrom0To255Only) {
    auto bytes = tarvo::printer::decode_print_bytes(json::parse("[0, 27, 64, 255]"));
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0, 27, 64, 255}));
    // An empty list is a valid job; sending it is covered by EmptyDataConnectsAndCloses.
    EXPECT_TRUE(tarvo::printer::decode_print_bytes(json::array()).ok());
    for (const char* text :
         {"null", "\"abc\"", "{}", "[256]", "[-1]", "[1.5]", "[\"1\"]", "[[1]]"}) {
        EXPECT_FALSE(tarvo::printer::decode_print_bytes(json::parse(text)).ok()) << text;
    }
}

TEST(QueueNameRule, IsCheckedOnTheNameAsGiven) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The limit lies at 127 bytes: 127 pass and 128 fail. Surrounding spaces and a final newline
    // are refused rather than trimmed, unlike the host of a network printer. A leading dash would
    // read as an option on a tool's command line.
    for (const Case& c : std::initializer_list<Case>{
             {"Receipts", true},
             {"a-1.b:c@d_e", true},
             {std::string(127, 'q'), true},
             {std::string(128, 'q'), false},
             {"", false},
             {"-d", false},
             {"two words", false},
             {" Receipts", false},
             {"Receipts\n", false},
             {"Caisse-é", false},
             {"a/b", false},
         }) {
        EXPECT_EQ(tarvo::printer::is_valid_queue_name(c.name), c.valid) << c.name;
        if (!c.valid) {
            // Printing must report the bad name itself and not an unavailable queue, so the rule
            // comes before whatever a scheduler would answer.
            EXPECT_EQ(error_of(print_raw(SystemTarget{c.name}, {1})), "PRINTER_QUEUE_INVALID");
        }
    }
}

// ---- network printers ------------------------------------------------------------------------

TEST(NetworkPrinting, SendsTheBytesUnchangedToATrimmedHost) {
    // The third host is wrapped in a no-break space and an ideographic space, so trimming ASCII
    // blanks alone would not pass. It also needs a name look-up, unlike the two literals.
    for (const std::string host : {"127.0.0.1", " \t127.0.0.1 ", "\u00a0localhost\u3000"}) {
        LoopbackPrinter printer;
        const std::vector<std::uint8_t> bytes = receipt(4096);
        EXPECT_EQ(error_of(print_raw(NetworkTarget{host, printer.port()}, bytes)), "success")
            << host;
        EXPECT_EQ(printer.received(), bytes) << host;
    }
}

TEST(NetworkPrinting, EmptyDataConnectsAndCloses) {
    LoopbackPrinter printer;
    EXPECT_EQ(error_of(print_raw(NetworkTarget{"127.0.0.1", printer.port()}, {})), "success");
    EXPECT_TRUE(printer.received().empty());
}

TEST(NetworkPrinting, RefusesAnEmptyHostOrPortZero) {
    // The second host consists of blanks, an em space among them, and so is empty once trimmed.
    for (const NetworkTarget& target : {NetworkTarget{"", 9100}, NetworkTarget{"  \u2003 ", 9100},
                                        NetworkTarget{"127.0.0.1", 0}}) {
        EXPECT_EQ(error_of(print_raw(target, {1})), "PRINTER_ADDRESS_INVALID") << target.host;
    }
}

TEST(NetworkPrinting, APrinterThatRefusesIsUnreachable) {
    const std::uint16_t port = tarvo::testing::refusing_port();
    EXPECT_EQ(error_of(print_raw(NetworkTarget{"127.0.0.1", port}, {1})), "PRINTER_UNREACHABLE");
    // The top-level domain .invalid is reserved and never resolves, so this is a failed look-up,
    // where the line above is a refused connection. Both give the same error.
    EXPECT_EQ(error_of(print_raw(NetworkTarget{"name.invalid", 9100}, {1})), "PRINTER_UNREACHABLE");
}

TEST(NetworkPrinting, AConnectionNotMadeWithinTwoSecondsIsUnreachable) {
    // A listener whose backlog is full drops further handshakes: connect() stays in progress.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so bind picks a free one; getsockname then writes it back into
    // address, which the fillers and the print target use.
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    // Non-blocking sockets let connect return at once, even for the handshakes that the full
    // backlog leaves unfinished.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), length);
    }
    // Lets the fillers take up the backlog before the timed attempt starts.
    std::this_thread::sleep_for(200ms);

    const auto started = Clock::now();
    EXPECT_EQ(error_of(print_raw(NetworkTarget{"127.0.0.1", ntohs(address.sin_port)}, {1})),
              "PRINTER_UNREACHABLE");
    const auto took = Clock::now() - started;
    // The lower bound shows that the attempt waited and was not refused at once; the upper one
    // shows that it gave up by itself. Both leave slack around two seconds.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 3500ms);
    // The fillers have to stay open until the attempt is over, as they are what keeps the backlog
    // full.
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
}

/// A resolver that knows one name, `printer.test`, as the loopback address.
std::optional<tarvo::printer::SocketAddress> test_names(const std::string& host,
                                                        std::uint16_t port) {
    // The name is compared exactly, so a host that still carries spaces would not be found. The
    // address literal is passed on to build a SocketAddress with the given port.
    return host == "printer.test" ? tarvo::printer::system_resolve("127.0.0.1", port)
                                  : std::nullopt;
}

TEST(NetworkPrinting, NamesAreLookedUpWithoutTheSpacesAroundThem) {
    LoopbackPrinter printer;
    EXPECT_EQ(error_of(tarvo::printer::print_to_network(" printer.test\n", printer.port(),
                                                        receipt(8), test_names)),
              "success");
    EXPECT_EQ(printer.received(), receipt(8));
    // Uses the same open port as the successful print, so the failure can come from the name
    // alone.
    EXPECT_EQ(error_of(tarvo::printer::print_to_network("other.test", printer.port(), receipt(8),
                                                        test_names)),
              "PRINTER_UNREACHABLE");
}

TEST(NetworkPrinting, TheLookUpIsGivenTwoSeconds) {
    LoopbackPrinter printer;
    // Sleeps past the limit and would then give a usable address, so a caller that waited would
    // succeed. The look-up may still be asleep when the print returns, so this must not capture
    // locals by reference.
    const tarvo::printer::Resolver slow = [](const std::string& host, std::uint16_t port) {
        std::this_thread::sleep_for(3s);
        return test_names(host, port);
    };
    const auto started = Clock::now();
    EXPECT_EQ(error_of(tarvo::printer::print_to_network("printer.test", printer.port(), receipt(8),
                                                        slow)),
              "PRINTER_UNREACHABLE");
    const auto took = Clock::now() - started;
    EXPECT_GE(took, 1900ms);
    // Stays below the resolver's three seconds, which shows that the caller leaves without waiting
    // for it to finish.
    EXPECT_LT(took, 2900ms);

    // A resolver thread that ends without an answer ends the wait at once.
    const tarvo::printer::Resolver failing =
        [](const std::string&, std::uint16_t) -> std::optional<tarvo::printer::SocketAddress> {
        // The exception must be caught on the resolver's side, since one that escapes a thread
        // ends the whole process.
        throw std::runtime_error("resolver");
    };
    const auto asked = Clock::now();
    EXPECT_EQ(error_of(tarvo::printer::print_to_network("printer.test", 9100, receipt(8), failing)),
              "PRINTER_UNREACHABLE");
    // Well under the two-second limit, so the failure was noticed and not merely timed out.
    EXPECT_LT(Clock::now() - asked, 1s);
}

TEST(NetworkPrinting, AddressLiteralsNeedNoLookUp) {
    LoopbackPrinter printer;
    // Answers nothing for any host, so a print can succeed here just when the literal is used
    // without asking it.
    const tarvo::printer::Resolver refusing = [](const std::string&, std::uint16_t) {
        return std::optional<tarvo::printer::SocketAddress>{};
    };
    EXPECT_EQ(error_of(tarvo::printer::print_to_network("127.0.0.1", printer.port(), receipt(8),
                                                        refusing)),
              "success");
    // The IPv6 literal is given bare, without brackets, and needs a listener of its own family.
    LoopbackPrinter v6(LoopbackPrinter::Mode::Records, AF_INET6);
    EXPECT_EQ(error_of(tarvo::printer::print_to_network("::1", v6.port(), receipt(8), refusing)),
              "success");
    EXPECT_EQ(v6.received(), receipt(8));
}

TEST(NetworkPrinting, APrinterThatNeverReadsFailsTheWrite) {
    LoopbackPrinter printer(LoopbackPrinter::Mode::NeverReads);
    const auto started = Clock::now();
    // 8 << 20 is 8388608 bytes, more than the socket buffers are expected to take, so the write
    // stalls once they are full.
    EXPECT_EQ(error_of(print_raw(NetworkTarget{"127.0.0.1", printer.port()}, receipt(8 << 20))),
              "PRINTER_WRITE_FAILED");
    // Connecting works at once here, so these nearly five seconds are the time a stalled write is
    // given before it fails.
    EXPECT_GE(Clock::now() - started, 4900ms);
}

// ---- CUPS queues on a real scheduler ---------------------------------------------------------

class CupsPrinting : public ::testing::Test {
  protected:
    // The framework builds a new fixture for each test, so each one gets its own scheduler and no
    // queue carries over.
    PrivateCups cups_;
};

TEST_F(CupsPrinting, ARawJobReachesThePrinterUnchanged) {
    LoopbackPrinter printer;
    // The queue's device is the loopback printer, so the bytes compared below have passed through
    // the scheduler and its backend.
    cups_.add_queue("Receipts", "socket://127.0.0.1:" + std::to_string(printer.port()));
    const std::vector<std::uint8_t> bytes = receipt(4096);
    EXPECT_EQ(error_of(print_raw(SystemTarget{"Receipts"}, bytes)), "success");
    EXPECT_EQ(printer.received(), bytes);
}

TEST_F(CupsPrinting, ADisabledQueueIsUnreachableAndGetsNoJob) {
    LoopbackPrinter printer;
    // The last argument adds the queue in the disabled state.
    cups_.add_queue("Paused", "socket://127.0.0.1:" + std::to_string(printer.port()), false);
    EXPECT_EQ(error_of(print_raw(SystemTarget{"Paused"}, {1, 2, 3})), "PRINTER_UNREACHABLE");
    // The error alone would not show whether a job was left behind; an empty listing does.
    EXPECT_EQ(tarvo::testing::shell_output("lpstat -o Paused"), "");
}

TEST_F(CupsPrinting, AJobForADeviceThatIsDownIsLeftQueuedAfterTheWatch) {
    // Nothing listens on this port, so the scheduler can accept the job but cannot deliver it.
    cups_.add_queue("Down",
                    "socket://127.0.0.1:" + std::to_string(tarvo::testing::refusing_port()));
    const auto started = Clock::now();
    // Counts as success because the queue has taken the job and keeps it, as the listing below
    // confirms by its id.
    EXPECT_EQ(error_of(print_raw(SystemTarget{"Down"}, {1, 2, 3})), "success");
    // The call returns after roughly three seconds of watching, since the job never leaves the
    // queue by itself.
    EXPECT_GE(Clock::now() - started, 2900ms);
    EXPECT_NE(tarvo::testing::shell_output("lpstat -o Down").find("Down-"), std::string::npos);
}

TEST_F(CupsPrinting, AnUnknownQueueIsUnavailable) {
    // The name is well formed, so the error speaks of the queue and not of its name.
    EXPECT_EQ(error_of(print_raw(SystemTarget{"Nowhere"}, {1})), "PRINTER_QUEUE_UNAVAILABLE");
}

TEST_F(CupsPrinting, ListsTheQueuesSortedByByte) {
    LoopbackPrinter printer;
    const std::string device = "socket://127.0.0.1:" + std::to_string(printer.port());
    for (const char* name : {"kitchen", "Bar", "Bar-2", "_x"}) {
        cups_.add_queue(name, device);
    }
    auto queues = tarvo::printer::list_system_printers();
    ASSERT_TRUE(queues.ok());
    // Byte order puts B (0x42) before the underscore (0x5F) and k (0x6B), and a name before a
    // longer one that starts with it.
    EXPECT_EQ(*queues, (std::vector<std::string>{"Bar", "Bar-2", "_x", "kitchen"}));
}

TEST(CupsWithoutScheduler, NoSchedulerGivesAnEmptyListAndAnUnavailableQueue) {
    ::setenv("CUPS_SERVER", "/nonexistent/tarvo-cups.sock", 1);
    // A missing scheduler means no printers when listing, but an error when printing to a named
    // queue.
    auto queues = tarvo::printer::list_system_printers();
    ASSERT_TRUE(queues.ok());
    EXPECT_TRUE(queues->empty());
    EXPECT_EQ(error_of(print_raw(SystemTarget{"Receipts"}, {1})), "PRINTER_QUEUE_UNAVAILABLE");
    ::unsetenv("CUPS_SERVER");
}

TEST(CupsWithoutScheduler, AHungSchedulerIsUnavailableWithinTheToolLimits) {
    // A scheduler socket that accepts and never answers: every CUPS tool hangs on it.
    tarvo::testing::TempDir dir("tarvo-mute");
    const std::string path = (dir.path() / "cups.sock").string();
    const int mute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed and the last byte is left out of the copy, so the path stays
    // terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into the backlog although accept is never called, so a tool
    // connects and then waits for an answer.
    ASSERT_EQ(::listen(mute, 16), 0);
    ::setenv("CUPS_SERVER", path.c_str(), 1);

    // Short limits keep the test quick; a tool that hangs has to be given up after them.
    const tarvo::printer::CupsLimits limits{.submit = 600ms, .query = 300ms};
    const auto started = Clock::now();
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Receipts", receipt(64), limits)),
              "PRINTER_QUEUE_UNAVAILABLE");
    auto queues = tarvo::printer::list_queues(limits);
    // Unlike a missing scheduler, one that hangs makes the listing fail, so it cannot be mistaken
    // for a system without printers.
    ASSERT_FALSE(queues.ok());
    EXPECT_EQ(queues.error().code, "PRINTER_QUEUE_UNAVAILABLE");
    // Covers both calls together, the print and the listing.
    EXPECT_LT(Clock::now() - started, 3s);
    ::unsetenv("CUPS_SERVER");
    ::close(mute);
}

// ---- CUPS answers a real scheduler does not give on demand (scripted tools) ------------------

/// Stand-ins for `lp`, `lpstat` and `cancel` put first on PATH; each records its arguments.
class ScriptedCups : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept so that TearDown can restore it. The old PATH stays behind the scripts' directory
        // because the scripts themselves need cat and sleep.
        path_ = std::getenv("PATH");
        ::setenv("PATH", (dir_.path().string() + ":" + path_).c_str(), 1);
    }
    // The environment outlives the fixture, while the directory with the scripts does not.
    void TearDown() override { ::setenv("PATH", path_.c_str(), 1); }

    /// `lp` answering `lp_out`, `lpstat -o` answering `jobs`, `lpstat -p` answering `state`.
    void script(const std::string& lp_out, const std::string& jobs, const std::string& state,
                const std::string& lp_extra = "") {
        const std::string log = (dir_.path() / "calls").string();
        // Logs the call, then drains standard input so that the job's writer does not meet a
        // closed pipe. lp_extra runs before the answer, so "exit 2" or "sleep 30" keeps it from
        // being printed. The answers are printf formats in single quotes: a written \\n becomes a
        // line break, and a percent sign or quote in them would change the script.
        tool("lp", "echo \"lp $*\" >> " + log + "\ncat > /dev/null\n" + lp_extra + "printf '" +
                       lp_out + "'\n");
        // The option in the first argument picks the answer. Both -o and -e print jobs, so a
        // listing test passes its queue names there.
        tool("lpstat", "echo \"lpstat $*\" >> " + log + "\ncase \"$1\" in\n  -o) printf '" + jobs +
                           "' ;;\n  -p) printf '" + state + "' ;;\n  -e) printf '" + jobs +
                           "' ;;\nesac\n");
        tool("cancel", "echo \"cancel $*\" >> " + log + "\n");
    }
    // The log grows over all calls in a test, also when script() is run again, unless the test
    // removes the file.
    std::string calls() const {
        std::ifstream in(dir_.path() / "calls");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    tarvo::testing::TempDir dir_{"tarvo-fake-cups"};

  private:
    void tool(const std::string& name, const std::string& body) const {
        const auto file = dir_.path() / name;
        tarvo::testing::write_file(file, "#!/bin/sh\n" + body);
        // Without the execute permission the search along PATH would pass the script over.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    std::string path_;
};

// Shortens the pause between watch rounds and leaves the other limits at their defaults, so a full
// watch of twelve rounds takes little time.
const tarvo::printer::CupsLimits kQuickWatch{.round_pause = 10ms};
const std::vector<std::uint8_t> kOneByte{1};

TEST_F(ScriptedCups, WithoutARequestIdTheJobCountsAsPrinted) {
    // The answer of lp names no request id, so there is no job to look for afterwards.
    script("queued\\n", "", "printer Q is idle.\\n");
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, kQuickWatch)), "success");
    // The exact log shows the order: the queue's state is asked before lp runs, and no lpstat -o
    // follows.
    EXPECT_EQ(calls(), "lpstat -p Q\nlp -d Q -o raw\n");
}

TEST_F(ScriptedCups, AnOfflineReportWhileTheJobIsListedCancelsIt) {
    for (const std::string report :
         {"offline", "Printer is OFFLINE", "Not Connected", "Unable to open device"}) {
        // Starts an empty log, so the search below cannot match calls from an earlier report.
        std::filesystem::remove(dir_.path() / "calls");
        // The same offline state also answers the check before lp, yet the job is still submitted;
        // the report counts once the job is seen waiting.
        script("request id is Q-7 (1 file(s))\\n", "Q-7   root  1024  Mon\\n",
               "printer Q now printing Q-7.\\n\\t" + report + "\\n");
        // The reports differ in case, as in OFFLINE and Not Connected, and still have to be
        // recognised.
        EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, kQuickWatch)),
                  "PRINTER_UNREACHABLE")
            << report;
        // These calls must follow each other directly: the job is found in the list, the long
        // state shows the report, and the job is cancelled by its id.
        EXPECT_NE(calls().find("lpstat -o Q\nlpstat -p Q -l\ncancel Q-7\n"), std::string::npos)
            << report;
    }
}

TEST_F(ScriptedCups, TheJobIdMustStandAsAWholeWord) {
    // Q-1 is the beginning of both Q-12 and Q-1x, so a plain text search would take it as still
    // queued. The offline state would then turn that mistake into a cancelled job and an
    // unreachable printer.
    script("request id is Q-1 (1 file(s))\\n", "Q-12  root  1024  Mon\\nQ-1x\\n",
           "printer Q is offline\\n");
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, kQuickWatch)), "success");
    EXPECT_EQ(calls().find("cancel"), std::string::npos);
}

TEST_F(ScriptedCups, AJobStillListedWithoutOfflineReportIsLeftAfterTwelveRounds) {
    // The scripted list never changes, so the job seems to wait forever and the round limit alone
    // ends the watch.
    script("request id is Q-3 (1 file(s))\\n", "Q-3 root 1024\\n", "printer Q now printing\\n");
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, kQuickWatch)), "success");
    const std::string log = calls();
    std::size_t rounds = 0;
    // Each round asks for the job list once, so counting those calls in the log counts the rounds.
    for (std::size_t at = log.find("lpstat -o Q"); at != std::string::npos;
         at = log.find("lpstat -o Q", at + 1)) {
        ++rounds;
    }
    EXPECT_EQ(rounds, 12u);
    EXPECT_EQ(log.find("cancel"), std::string::npos);
}

TEST_F(ScriptedCups, OnlyTheLowerCaseWordDisabledStopsTheJob) {
    // The capital D must not match, even though the same text in lower case would mean a stopped
    // queue. The empty job list lets the watch end with success.
    script("request id is Q-4 (1 file(s))\\n", "", "printer Q is Disabled by nobody\\n");
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, kQuickWatch)), "success");
    EXPECT_NE(calls().find("lp -d Q -o raw"), std::string::npos);
}

TEST_F(ScriptedCups, AFailingOrHangingLpIsUnavailable) {
    script("", "", "", "exit 2\n");
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, kQuickWatch)),
              "PRINTER_QUEUE_UNAVAILABLE");
    // Sleeps far beyond the submit limit set below, so the result depends on lp being given up and
    // not on its answer.
    script("", "", "", "sleep 30\n");
    tarvo::printer::CupsLimits limits = kQuickWatch;
    limits.submit = 300ms;
    EXPECT_EQ(error_of(tarvo::printer::print_to_queue("Q", kOneByte, limits)),
              "PRINTER_QUEUE_UNAVAILABLE");
}

TEST_F(ScriptedCups, ListingKeepsValidNamesOnce) {
    // Holds a carriage return, surrounding blanks, a repeated name, an empty line, a name with a
    // space and one with a leading dash. Zed and Bar are trimmed, the second Bar is dropped, the
    // last three are refused or skipped, and the rest comes back sorted.
    script("", "Zed\\r\\n  Bar  \\nBar\\n\\ntwo words\\n-opt\\nA\\n", "");
    auto queues = tarvo::printer::list_queues(kQuickWatch);
    ASSERT_TRUE(queues.ok());
    EXPECT_EQ(*queues, (std::vector<std::string>{"A", "Bar", "Zed"}));
}

}  // namespace
