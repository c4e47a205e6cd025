// The picture decoder: our patched copy of stb_image (third_party/errand_stb_image.h
// says why), compiled here rather than taken from the system's libstb.
#define STB_IMAGE_IMPLEMENTATION
#include <errand_stb_image.h>
