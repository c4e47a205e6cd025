#pragma once
#include <stddef.h>

// The memory of one Ogg Vorbis decoder. The decoder (stb_vorbis, compiled in
// VorbisDecoder.c) takes every block through this ledger: a hostile header
// cannot make it take more than the cap, and whatever it leaves behind when it
// gives up on a broken file is freed with the ledger.
#ifdef __cplusplus
extern "C" {
#endif

struct errand_vorbis_block;
struct errand_vorbis_ledger {
    struct errand_vorbis_block* head;
    size_t bytes;
    size_t cap;
};

// The ledger the decoder's calls on this thread draw on (null for none).
void errand_vorbis_use(struct errand_vorbis_ledger* ledger);
// Frees every block still in the ledger.
void errand_vorbis_release(struct errand_vorbis_ledger* ledger);

#ifdef __cplusplus
}
#endif
