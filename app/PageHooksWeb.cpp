#include <emscripten.h>

#include <memory>
#include <string>

#include "app/Console.h"
#include "app/PageHooks.h"

namespace wy::app {
namespace {

std::unique_ptr<Console> pageConsole;

}  // namespace

void ExposeToPage(GameSession& session) {
    pageConsole = std::make_unique<Console>(session);
}

}  // namespace wy::app

// One console command against the running game; its JSON answer stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wy_page_command(const char* line) {
    static std::string answer;
    if (!wy::app::pageConsole) return R"({"error":"the game is not running"})";
    answer = wy::app::pageConsole->Execute(line).dump();
    return answer.c_str();
}
