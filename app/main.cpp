/*
 * Passes the command line to run_errand, whose result becomes the exit status.
 */
#include "app/App.h"

int main(int argc, char** argv) {
    return run_errand(argc, argv);
}
