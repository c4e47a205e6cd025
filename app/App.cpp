#include "app/App.h"

#include <cstdio>

int run_errand(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "errand: the game loop is not built yet\n");
    return 2;
}
