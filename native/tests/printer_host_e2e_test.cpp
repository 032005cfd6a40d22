// The printer settings of the real application under a private Xvfb, signed in to the stand-in,
// printing to raw TCP printers that this test listens as on loopback.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/app_session.h"
#include "support/loopback_printer.h"
#include "support/private_cups.h"
#include "support/service.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tarvo::testing::LoopbackPrinter;
using Bytes = std::vector<std::uint8_t>;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code-table finder page for a cutting printer, written out from its definition: one line
// per table 0..47 that resets the printer and selects the table, then a reset, four feeds, a cut.
Bytes expected_probe_page() {
    Bytes bytes;
    for (std::uint8_t table = 0; table < 48; ++table) {
        bytes.insert(bytes.end(), {27, 64, 28, 46, 27, 116, table, 27, 77, 0});
        bytes.push_back(static_cast<std::uint8_t>('0' + table / 10));
        bytes.push_back(static_cast<std::uint8_t>('0' + table % 10));
        bytes.insert(bytes.end(), {32, 0x82, 0x85, 0x87, 0x88, 0x93, 0xD5, 10});
    }
    bytes.insert(bytes.end(), {27, 64, 10, 10, 10, 10, 29, 86, 66, 0});
    return bytes;
}

// What the interface's own encoder makes of the test page alone, and of an empty job.
json encoder_bytes() {
    const std::string script =
        "import { encodeEscPos, printerTestPage } from './packages/caisse-core/src/index.ts';"
        "const options = { columns: 48, codeTable: 19, cut: true };"
        "console.log(JSON.stringify({ page: [...encodeEscPos(printerTestPage(48), options)], empty: [...encodeEscPos([], options)] }));";
    return json::parse(tarvo::testing::shell_output("cd '" TARVO_SOURCE_DIR "/..' && node --import tsx --input-type=module -e \"" + script + "\""));
}

bool ends_with(const Bytes& whole, const Bytes& tail) {
    return whole.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), whole.rbegin());
}

class PrinterHostEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        fs::create_directories(home_.path() / "Downloads");
        // The stand-in takes any free port; the till reaches it there (a running till keeps its own).
        standin_ = tarvo::testing::ServiceProcess(
            {"sh", "-c",
             "cd '" TARVO_SOURCE_DIR "/..' && exec env TARVO_STANDIN_PORT=0 TARVO_STANDIN_DATA='" + data_.path().string() +
                 "' TARVO_STANDIN_DEMO_PASSWORD=" + password_ +
                 " TARVO_STANDIN_DEMO_PIN=2468 TARVO_STANDIN_DOCUMENT_PORT=0 TARVO_STANDIN_HASH_COST=1024 node --import tsx standin/src/main.ts"},
            "", log_);
        // Node starts slowly on a busy machine: up to a minute.
        for (int i = 0; i < 600 && standin_origin().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(standin_origin().empty()) << read_text(log_);
    }

    /// The stand-in's address once it says where it listens.
    std::string standin_origin() const {
        static const std::regex listening("standin: listening on (http://[0-9.]+:[0-9]+)");
        std::smatch match;
        const std::string log = read_text(log_);
        return std::regex_search(log, match, listening) ? match[1].str() : std::string();
    }

    /// Signs in as the demo owner, sets the printer up as `printer` says and runs `jobs`.
    json run_driver(json printer, const json& jobs) {
        json config = {{"email", "owner@demo.tarvo.test"}, {"password", password_}, {"shop", "Cycles Démo"},
                       {"register", "Comptoir"}, {"workingText", "Envoi à l’imprimante…"}, {"jobs", jobs}};
        config.update(printer);
        std::string driver = read_text(TARVO_PRINTER_DRIVER);
        driver.replace(driver.find("__CONFIG__"), 10, config.dump());
        const fs::path script = home_.path() / "driver.js";
        tarvo::testing::write_file(script, driver);
        json report;
        tarvo::e2e::run_application(
            TARVO_E2E_APP, script.string(), xvfb_.display(), home_.path(), 90,
            [&](const std::string& line) {
                if (const std::size_t at = line.find("E2E {"); at != std::string::npos) report = json::parse(line.substr(at + 4), nullptr, false);
                else output_ += line + "\n";
            },
            {"--service", standin_origin()});
        return report;
    }

    tarvo::e2e::PrivateXvfb xvfb_;
    tarvo::testing::TempDir home_{"tarvo-printer-e2e"};
    tarvo::testing::TempDir data_{"tarvo-printer-e2e-standin"};
    fs::path log_ = data_.path() / "standin.log";
    std::string password_ = "printer-e2e-demo";
    /// What the application wrote besides its report, shown when the report is missing.
    std::string output_;
    tarvo::testing::ServiceProcess standin_;
};

// The test job is the shop's sample receipt, a blank row and the test page, encoded as one job:
// the encoder's header first, the test page's own bytes last.
void expect_test_job(const Bytes& received) {
    const json encoded = encoder_bytes();
    const Bytes page = encoded["page"].get<Bytes>();
    const Bytes empty = encoded["empty"].get<Bytes>();
    std::size_t header = 0;
    while (header < page.size() && header < empty.size() && page[header] == empty[header]) ++header;
    ASSERT_GT(received.size(), page.size()) << "no sample receipt before the test page";
    EXPECT_TRUE(std::equal(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(header), received.begin()));
    EXPECT_TRUE(ends_with(received, Bytes(page.begin() + static_cast<std::ptrdiff_t>(header), page.end())));
}

constexpr const char* kTestDone = "Ticket de test envoyé : la règle chiffrée doit remplir exactement une ligne.";

TEST_F(PrinterHostEndToEnd, ANetworkPrinterGetsTheFinderAndTheTestAsEncodedAndAStoppedOneIsToldUnreachable) {
    LoopbackPrinter finder;
    LoopbackPrinter test;
    const json report = run_driver({{"link", "network"}}, json::array({{{"button", "finder"}, {"port", finder.port()}},
                                                                       {{"button", "test"}, {"port", test.port()}},
                                                                       {{"button", "test"}, {"port", tarvo::testing::refusing_port()}}}));
    ASSERT_TRUE(report.is_object()) << "no report from the page:\n" << output_;
    ASSERT_FALSE(report.contains("failure")) << report.dump(2);
    EXPECT_EQ(report["browserNote"], false);
    EXPECT_EQ(report["statuses"], json::array({"Page envoyée : saisissez le numéro de la première ligne où « éàçêô€ » s’imprime correctement.",
                                               kTestDone,
                                               "Imprimante injoignable. Vérifiez qu’elle est allumée et branchée, puis la connexion ci-dessus."}));
    EXPECT_EQ(finder.received(), expected_probe_page());
    expect_test_job(test.received());
}

TEST_F(PrinterHostEndToEnd, ACupsQueueIsListedAndItsPrinterGetsTheTestAsEncoded) {
    LoopbackPrinter printer;
    tarvo::testing::PrivateCups cups;  // the application inherits its CUPS_SERVER
    cups.add_queue("Comptoir_TM-T20", "socket://127.0.0.1:" + std::to_string(printer.port()));
    const json report = run_driver({{"link", "system"}, {"queue", "Comptoir_TM-T20"}}, json::array({{{"button", "test"}}}));
    ASSERT_TRUE(report.is_object()) << "no report from the page:\n" << output_;
    ASSERT_FALSE(report.contains("failure")) << report.dump(2);
    EXPECT_EQ(report["statuses"], json::array({kTestDone}));
    expect_test_job(printer.received());
}

}  // namespace
