/*
 * Draws a code once at start, then compares the lock's last copied reading with it each frame. The
 * comparison runs before the copy, so a new reading is judged one frame after it is taken. A match
 * sets the completed flag on the lock's own component, and a later mismatch does not clear it
 * here.
 */
#include "game/puzzles/RandomCodeGenerator.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/puzzles/CheckCurrentCode.h"

ERRAND_REGISTER_COMPONENT(RandomCodeGenerator)

void RandomCodeGenerator::GenerateRandomCode() {
    // 1 to 9999: the dials' rest reading "0000" never opens the vault.
    const int code = world().random().range(1, 10000);
    char text[8];
    // Zero padding keeps the text four characters long, so it can equal the lock's string: 42
    // becomes "0042".
    std::snprintf(text, sizeof text, "%04d", code);
    generatedCode = text;
}

void RandomCodeGenerator::on_start() {
    GenerateRandomCode();
    checkcurrentcode = scene().find_component<CheckCurrentCode>();
}

void RandomCodeGenerator::on_frame() {
    CheckCodeMatch();
    GetCodeFromLock();
}

void RandomCodeGenerator::CheckCodeMatch() {
    if (!inputCode.empty() && inputCode == generatedCode) {
        match_.debug("Correct code!");
        if (checkcurrentcode) {
            checkcurrentcode->CodePuzzleHasBeenCompleted = true;
        }
    } else {
        match_.debug("Incorrect code!");
    }
}

void RandomCodeGenerator::GetCodeFromLock() {
    if (checkcurrentcode) {
        inputCode = checkcurrentcode->CurrentCode;
    }
}
