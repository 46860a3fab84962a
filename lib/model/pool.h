// Record pools: records handed out from fixed-size chunks through a free
// list, so that millions of small records cost no allocation each.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define CN_POOL_PLAIN_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CN_POOL_PLAIN_NEW 1
#endif
#endif

// One pool per record type, single-threaded. A slot is exactly the size of
// the record (a free slot reuses the record's own bytes for the free-list
// link), so a pooled record carries no per-record overhead. Chunks are kept
// for the life of the process and recycled through the free list.
//
// Under AddressSanitizer every record is a plain new/delete instead, so
// leaks and use-after-free stay visible to the sanitizer.
// Raw memory for one pool chunk of the given size (a multiple of 64 KiB),
// aligned to 64 bytes, or null. Chunks are never returned.
void *CNpool_chunk(std::size_t bytes) noexcept;

template <class T>
class CNpool {
public:
    // A new T built from args, or null when memory is exhausted.
    template <class... A>
    static T *make(A &&...args) noexcept
    {
#ifdef CN_POOL_PLAIN_NEW
        return new (std::nothrow) T(std::forward<A>(args)...);
#else
        void *slot = take();
        if (!slot) return nullptr;
        return ::new (slot) T(std::forward<A>(args)...);
#endif
    }

    // Destroys a record made by make() and recycles its slot; null is ignored.
    static void release(T *p) noexcept
    {
        if (!p) return;
#ifdef CN_POOL_PLAIN_NEW
        delete p;
#else
        p->~T();
        Slot *s = reinterpret_cast<Slot *>(p);
        s->next = state.free;
        state.free = s;
#endif
    }

private:
    union Slot {
        Slot *next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    struct Chunk {
        Chunk *next;
    };
    // The header of a chunk is padded so that the slots after it stay aligned.
    static constexpr std::size_t header =
        (sizeof(Chunk) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    // Chunks grow from 64 KiB to 8 MiB, so a pool that holds a few records
    // stays small while one that holds millions takes few, large chunks.
    static constexpr std::size_t first_chunk_bytes = 64 * 1024;
    static constexpr std::size_t last_chunk_bytes = 8 * 1024 * 1024;

    struct State {
        Slot *free;        // recycled slots
        Slot *fresh;       // next never-used slot of the newest chunk
        Slot *fresh_end;
        Chunk *chunks;     // all chunks, kept reachable until the process ends
        std::size_t next_bytes;
    };
    static inline State state{nullptr, nullptr, nullptr, nullptr, first_chunk_bytes};

    static void *take() noexcept
    {
        if (Slot *s = state.free) {
            state.free = s->next;
            return s;
        }
        if (state.fresh == state.fresh_end) {
            std::size_t bytes = state.next_bytes;
            void *mem = CNpool_chunk(bytes);
            if (!mem) return nullptr;
            if (state.next_bytes < last_chunk_bytes) state.next_bytes *= 2;
            std::size_t per_chunk = (bytes - header) / sizeof(Slot);
            Chunk *c = static_cast<Chunk *>(mem);
            c->next = state.chunks;
            state.chunks = c;
            state.fresh = reinterpret_cast<Slot *>(static_cast<unsigned char *>(mem) + header);
            state.fresh_end = state.fresh + per_chunk;
        }
        return state.fresh++;
    }
};
