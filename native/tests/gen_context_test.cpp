// Runs the build tool on small folders and reads what it wrote.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class GenContext : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-gen-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "dist" / "assets");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const fs::path& relative, const std::string& content) {
        std::ofstream(root_ / relative, std::ios::binary) << content;
    }

    std::string read(const fs::path& relative) {
        std::ifstream in(root_ / relative, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    int run(const fs::path& dist) {
        const std::string command = std::string(GEN_CONTEXT) + " --config " + TARVO_SOURCE_DIR +
                                    "/app.conf.json --deployment " + TARVO_DEPLOYMENT + " --dist " +
                                    dist.string() + " --cache " + (root_ / "cache").string() +
                                    " --quality 5 --out-cpp " + (root_ / "out.cpp").string() +
                                    " --out-blob " + (root_ / "out.bin").string() + " 2>" +
                                    (root_ / "stderr").string() + " >/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root_;
};

TEST_F(GenContext, MissingDistFailsLoudly) {
    EXPECT_NE(run(root_ / "nowhere"), 0);
    EXPECT_THAT(read("stderr"), HasSubstr("is missing"));
}

TEST_F(GenContext, DistWithoutIndexFails) {
    write("dist/a.js", "x");
    EXPECT_NE(run(root_ / "dist"), 0);
    EXPECT_THAT(read("stderr"), HasSubstr("no index.html"));
}

TEST_F(GenContext, HashesInlineScriptsAndScriptFiles) {
    write("dist/index.html",
          "<html><head><script>alert(1)</script><SCRIPT type=\"module\">window.x=1</SCRIPT>"
          "<script type=\"module\" src=\"/assets/a.js\"></script></head></html>");
    write("dist/assets/a.js", "alert(1)");
    write("dist/assets/b.css", "body{}");
    ASSERT_EQ(run(root_ / "dist"), 0) << read("stderr");
    const std::string source = read("out.cpp");
    EXPECT_THAT(source, HasSubstr("'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='"));
    EXPECT_THAT(source, HasSubstr("'sha256-hUmDl3yY/7GaaX+Zuy8aEy8IzxgpBs7xccqYHs2/7kQ='"));
    EXPECT_THAT(source, HasSubstr("\"/assets/b.css\"sv"));
    EXPECT_THAT(source, Not(HasSubstr("${")));
}

TEST_F(GenContext, UnchangedInputLeavesOutputsUntouched) {
    write("dist/index.html", "<html></html>");
    ASSERT_EQ(run(root_ / "dist"), 0);
    const auto first = fs::last_write_time(root_ / "out.cpp");
    ASSERT_EQ(run(root_ / "dist"), 0);
    EXPECT_EQ(fs::last_write_time(root_ / "out.cpp"), first);
}

}  // namespace
