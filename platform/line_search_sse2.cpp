// The search for a wanted line with SSE2, which every x86-64 machine has.
//
// Sixteen bytes are tested at once, each against the byte before it: a byte
// is a candidate when the one before is an LF and its case-folded value (20h
// set) is one the reader wants folded, or, for any letter, lies between 60h
// and 7Ah. Folded, a set of bytes costs a compare for each distinct folded
// byte, and the drive letters of an entry cost one. A candidate that is not
// wanted after all ('c' for 'C', '`' for '@') is rare: the search goes on
// after it. Four vectors stand in one step of 64 bytes, so that a block of
// lines nobody wants costs a few instructions a line.

#include <emmintrin.h>

#include "platform/line_search.h"

namespace {

constexpr long kVectorBytes = 16;
constexpr long kStepBytes = 4 * kVectorBytes;
constexpr char kCaseBit = 0x20;
// The folded letters, and '`' and '@' beside them: 60h to 7Ah.
constexpr char kFoldedLow = 0x60;
constexpr char kFoldedHigh = 0x7a;

bool folded_letter(char folded) { return folded >= kFoldedLow && folded <= kFoldedHigh; }

// The folded bytes to compare with, as vectors: the distinct folded bytes of
// the set, those of the letter range left out when the set takes letters.
struct Wanted {
    __m128i Folded[3];
    int Count = 0;
    bool Letters;

    explicit Wanted(const PlatformLineStarts* s) : Letters(s->Letters != 0) {
        char seen[3];
        for (char b : s->Bytes) {
            char f = static_cast<char>(b | kCaseBit);
            bool known = Letters && folded_letter(f);
            for (int i = 0; i < Count; ++i) known = known || seen[i] == f;
            if (known) continue;
            seen[Count] = f;
            Folded[Count++] = _mm_set1_epi8(f);
        }
    }
};

__m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes of v whose folded value is wanted, as 0xFF; the others 0.
template <int kCount, bool kLetters>
__m128i wanted_bytes(__m128i v, const Wanted& w) {
    __m128i f = _mm_or_si128(v, _mm_set1_epi8(kCaseBit));
    __m128i m = _mm_setzero_si128();
    if (kLetters) {
        // Moved so that the range becomes the lowest signed bytes.
        __m128i moved = _mm_add_epi8(f, _mm_set1_epi8(static_cast<char>(0x80 - kFoldedLow)));
        m = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + kFoldedHigh - kFoldedLow + 1)));
    }
    for (int i = 0; i < kCount; ++i) m = _mm_or_si128(m, _mm_cmpeq_epi8(f, w.Folded[i]));
    return m;
}

// The candidates among the 16 bytes at p. REQUIRES: p[-1] is readable.
template <int kCount, bool kLetters>
__m128i candidates(const char* p, const Wanted& w) {
    __m128i after_lf = _mm_cmpeq_epi8(load(p - 1), _mm_set1_epi8('\n'));
    return _mm_and_si128(after_lf, wanted_bytes<kCount, kLetters>(load(p), w));
}

// The first candidate among [p, end), or null. The last bytes, fewer than a
// vector, are tested exactly. REQUIRES: p[-1] is readable.
template <int kCount, bool kLetters>
const char* find_candidate(const char* p, const char* end, const Wanted& w, const PlatformLineStarts* starts) {
    while (end - p >= kStepBytes) {
        __m128i c0 = candidates<kCount, kLetters>(p, w);
        __m128i c1 = candidates<kCount, kLetters>(p + kVectorBytes, w);
        __m128i c2 = candidates<kCount, kLetters>(p + 2 * kVectorBytes, w);
        __m128i c3 = candidates<kCount, kLetters>(p + 3 * kVectorBytes, w);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) != 0) {
            uint64_t mask = static_cast<uint64_t>(_mm_movemask_epi8(c0) & 0xFFFF) |
                            static_cast<uint64_t>(_mm_movemask_epi8(c1) & 0xFFFF) << 16 |
                            static_cast<uint64_t>(_mm_movemask_epi8(c2) & 0xFFFF) << 32 |
                            static_cast<uint64_t>(_mm_movemask_epi8(c3) & 0xFFFF) << 48;
            return p + __builtin_ctzll(mask);
        }
        p += kStepBytes;
    }
    while (end - p >= kVectorBytes) {
        int mask = _mm_movemask_epi8(candidates<kCount, kLetters>(p, w));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += kVectorBytes;
    }
    for (; p < end; ++p) {
        if (p[-1] == '\n' && line_starts_take(starts, *p)) return p;
    }
    return nullptr;
}

using FindCandidate = const char* (*)(const char*, const char*, const Wanted&, const PlatformLineStarts*);

// The search for a set: by the number of folded bytes it compares, with or
// without the letter range.
FindCandidate search_for(const Wanted& w) {
    constexpr FindCandidate kWithoutLetters[] = {find_candidate<0, false>, find_candidate<1, false>,
                                                 find_candidate<2, false>, find_candidate<3, false>};
    constexpr FindCandidate kWithLetters[] = {find_candidate<0, true>, find_candidate<1, true>,
                                              find_candidate<2, true>, find_candidate<3, true>};
    return w.Letters ? kWithLetters[w.Count] : kWithoutLetters[w.Count];
}

}  // namespace

const char* line_search_find(const char* from, const char* end, bool at_line_start,
                             const PlatformLineStarts* starts) {
    if (from >= end) return nullptr;
    if (at_line_start && line_starts_take(starts, *from)) return from;
    const Wanted w(starts);
    FindCandidate find = search_for(w);
    // Every later byte has the one before it in the block.
    for (const char* p = from + 1;;) {
        const char* candidate = find(p, end, w, starts);
        if (candidate == nullptr || line_starts_take(starts, *candidate)) return candidate;
        p = candidate + 1;
    }
}
