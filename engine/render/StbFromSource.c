// The fuzz build only: the picture and font decoders compiled from Debian's
// headers, so that the fuzzer's coverage and the sanitizers see inside them
// (the prebuilt libstb has neither). Other builds link libstb itself.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
