#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Runs the real program the way a player or a script would, in a save directory of the test's own.
namespace wy::e2e {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
    int exitCode = -1;
    std::string out, err;
};

inline std::string Slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class App : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wy-app-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the real program with `args`, feeding `input` on stdin.
    Result Run(const std::string& args, const std::string& input = "") {
        std::ofstream(dir / "stdin.txt") << input;
        std::string cmd = std::string("'") + WY_WRECKYARD_EXE + "' " + args + " < '" +
                          (dir / "stdin.txt").string() + "' > '" + (dir / "stdout.txt").string() + "' 2> '" +
                          (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        Result r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir / "stdout.txt");
        r.err = Slurp(dir / "stderr.txt");
        return r;
    }
    std::string SaveArgs() { return "--save-dir '" + (dir / "save").string() + "'"; }
};

// The automation console as a live process: one command written, one JSON answer read.
class ConsoleProcess {
public:
    ConsoleProcess(const std::string& args, const fs::path& stderrFile) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::string cmd = std::string("exec '") + WY_WRECKYARD_EXE + "' --console " + args + " 2>> '" +
                              stderrFile.string() + "'";
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~ConsoleProcess() { Quit(); }
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    // The answer, or {"error": ...} when the program has gone.
    json Ask(const std::string& command) {
        if (!to_ || !from_) return json{{"error", "no console process"}};
        std::fputs((command + "\n").c_str(), to_);
        std::fflush(to_);
        std::string line;
        for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';) line += char(c);
        if (line.empty()) return json{{"error", "the console closed"}};
        return json::parse(line, nullptr, false);
    }
    // Sends a last command and ends the input at once, as a controller that goes away would; the answer.
    json SendLastAndAnswer(const std::string& command) {
        if (!to_ || !from_) return json{{"error", "no console process"}};
        std::fputs((command + "\n").c_str(), to_);
        std::fclose(to_);
        to_ = nullptr;
        std::string line;
        for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';) line += char(c);
        if (line.empty()) return json{{"error", "the console closed"}};
        return json::parse(line, nullptr, false);
    }
    // Sends quit and waits; the exit code, or -1.
    int Quit() {
        if (pid_ <= 0) return -1;
        if (to_) {
            std::fputs("quit\n", to_);
            std::fclose(to_);
            to_ = nullptr;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (from_) std::fclose(from_);
        from_ = nullptr;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

inline std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(json::parse(line));
    return lines;
}

// Journal lines of one SDK operation in a save folder's analytics journal.
inline std::vector<json> Journal(const fs::path& save, const std::string& sdk, const std::string& op) {
    std::vector<json> found;
    for (const json& line : JsonLines(Slurp(save / "analytics.jsonl")))
        if (line["sdk"] == sdk && line["op"] == op) found.push_back(line);
    return found;
}

// How many design events of a save's journal start with `prefix`.
inline size_t DesignEvents(const fs::path& save, const std::string& prefix) {
    size_t n = 0;
    for (const json& e : Journal(save, "analytics", "NewDesignEvent"))
        if (e["args"]["eventId"].get<std::string>().rfind(prefix, 0) == 0) ++n;
    return n;
}

// The value a console "get" answers, with a failure that shows the answer when there is none.
inline json Value(ConsoleProcess& console, const std::string& command) {
    json answer = console.Ask(command);
    EXPECT_TRUE(answer.contains("value")) << command << " -> " << answer.dump();
    return answer.value("value", json());
}

}  // namespace wy::e2e
