#pragma once

// Registers every component class of the game library (once, however often it
// is called). Anything that loads game scenes calls it first: the app, the game
// tests, the benchmarks and the fuzz harnesses.
void register_game_components();
