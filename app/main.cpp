/*
 * Parses the arguments, then either exits with the parser's code or runs the game.
 */
#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
    wy::app::Options options;
    if (auto exit = wy::app::ParseOptions(argc, argv, options)) return *exit;
    return wy::app::Run(options, argc > 0 ? argv[0] : "wreckyard");
}
