// stb_vorbis (our patched copy of it, third_party/errand_stb_vorbis.h),
// compiled here rather than taken from the system's libstb, so
// that its allocations go through the decoder's ledger (VorbisMemory.h).
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/audio/VorbisMemory.h"

// Sits directly in front of the memory handed out: callers hold the address just past it, and
// stepping back one struct finds it again.
struct errand_vorbis_block {
    struct errand_vorbis_block* prev;
    struct errand_vorbis_block* next;
    struct errand_vorbis_ledger* ledger;
    size_t size;
};

static _Thread_local struct errand_vorbis_ledger* current_ledger;

void errand_vorbis_use(struct errand_vorbis_ledger* ledger) {
    current_ledger = ledger;
}

static void unlink_block(struct errand_vorbis_block* b) {
    // A block taken while no ledger was in use carries a null one: it is on no list and counts
    // toward no total.
    if (b->ledger) {
        if (b->prev) {
            b->prev->next = b->next;
        } else {
            b->ledger->head = b->next;
        }
        if (b->next) {
            b->next->prev = b->prev;
        }
        b->ledger->bytes -= b->size;
    }
}

static void* ledger_malloc(size_t size) {
    struct errand_vorbis_ledger* l = current_ledger;
    // Subtracting keeps the sum from wrapping: with a cap of 100 and 70 in use, a size of 40 fails
    // because 70 > 60. The size must be held against the cap first, or cap - size would wrap.
    if (size > SIZE_MAX / 2 || (l && (size > l->cap || l->bytes > l->cap - size))) {
        return NULL;
    }
    struct errand_vorbis_block* b = (struct errand_vorbis_block*)malloc(sizeof(struct errand_vorbis_block) + size);
    if (!b) {
        return NULL;
    }
    b->prev = NULL;
    b->ledger = l;
    b->size = size;
    b->next = l ? l->head : NULL;
    if (l) {
        if (l->head) {
            l->head->prev = b;
        }
        l->head = b;
        l->bytes += size;
    }
    return b + 1;
}

static void ledger_free(void* p) {
    if (!p) {
        return;
    }
    struct errand_vorbis_block* b = (struct errand_vorbis_block*)p - 1;
    unlink_block(b);
    free(b);
}

// Old and new block both count toward the cap during the copy. On failure the old block stays
// valid and in its ledger.
static void* ledger_realloc(void* p, size_t size) {
    if (!p) {
        return ledger_malloc(size);
    }
    struct errand_vorbis_block* old = (struct errand_vorbis_block*)p - 1;
    void* fresh = ledger_malloc(size);
    if (fresh) {
        memcpy(fresh, p, old->size < size ? old->size : size);
        ledger_free(p);
    }
    return fresh;
}

void errand_vorbis_release(struct errand_vorbis_ledger* ledger) {
    while (ledger->head) {
        struct errand_vorbis_block* b = ledger->head;
        unlink_block(b);
        free(b);
    }
}

// Defined below the functions above, so that their own malloc and free still reach the C library.
#define malloc(n) ledger_malloc(n)
#define free(p) ledger_free(p)
#define realloc(p, n) ledger_realloc(p, n)
#include <errand_stb_vorbis.h>
