// The fuzz build only: the font decoder compiled from Debian's header, so
// that the fuzzer's coverage and the sanitizers see inside it (the prebuilt
// libstb has neither). Other builds link libstb itself. (The picture decoder
// is always our own build, StbImage.c.)
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
