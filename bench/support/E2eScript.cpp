/*
 * Readies a driver to play an end-to-end script: the input commands are added before the script
 * loads, and only a loaded script is attached to the world.
 */
#include "support/E2eScript.h"

#include <vector>

#include "app/ScriptHands.h"

bool attach_e2e_script(benchmark::State& state, ScriptDriver& driver, const std::string& name, World& world) {
    add_input_commands(driver);
    std::vector<std::string> errors;
    if (!driver.load(std::string(ERRAND_TEST_FIXTURES) + "/../e2e/" + name + ".script", errors)) {
        // Only the first error is reported.
        const std::string why = "tests/e2e/" + name + ".script did not load: " + (errors.empty() ? "" : errors[0]);
        state.SkipWithError(why.c_str());
        return false;
    }
    driver.attach(world);
    return true;
}
