#include "text/ByteIndex.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemlo {
namespace {

struct Words {
    std::uint64_t lineFeeds = 0;
    std::uint64_t keyBytes = 0;
    std::uint64_t blanks = 0;
};

// One word of bits for up to 64 bytes, byte by byte: the tail of a block.
Words indexBytes(const char* bytes, std::size_t count, char keyByte) {
    Words words;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = bytes[i];
        words.lineFeeds |= c == '\n' ? bit : 0;
        words.keyBytes |= c == keyByte ? bit : 0;
        words.blanks |= c == ' ' || c == '\t' ? bit : 0;
    }
    return words;
}

#if defined(__SSE2__)
// 64 bytes at a time, 16 to a vector compare.
Words indexSixtyFour(const char* bytes, __m128i lineFeed, __m128i key, __m128i space, __m128i tab) {
    Words words;
    for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        const auto bits = [&](__m128i matches) {
            return static_cast<std::uint64_t>(
                       static_cast<std::uint16_t>(_mm_movemask_epi8(matches)))
                   << (16 * part);
        };
        words.lineFeeds |= bits(_mm_cmpeq_epi8(chunk, lineFeed));
        words.keyBytes |= bits(_mm_cmpeq_epi8(chunk, key));
        words.blanks |=
            bits(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, tab)));
    }
    return words;
}
#endif

} // namespace

ByteIndex::ByteIndex(char keyByte)
    : keyByte_(keyByte), lineFeeds_(std::make_unique_for_overwrite<std::uint64_t[]>(WORDS)),
      keyBytes_(std::make_unique_for_overwrite<std::uint64_t[]>(WORDS)),
      blanks_(std::make_unique_for_overwrite<std::uint64_t[]>(WORDS)) {}

void ByteIndex::build(std::string_view block) {
    std::size_t word = 0;
#if defined(__SSE2__)
    const std::size_t fullWords = block.size() / 64;
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i key = _mm_set1_epi8(keyByte_);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    for (; word < fullWords; ++word) {
        const Words words = indexSixtyFour(block.data() + 64 * word, lineFeed, key, space, tab);
        lineFeeds_[word] = words.lineFeeds;
        keyBytes_[word] = words.keyBytes;
        blanks_[word] = words.blanks;
    }
#endif
    for (; word * 64 < block.size(); ++word) {
        const std::size_t count = block.size() - 64 * word < 64 ? block.size() - 64 * word : 64;
        const Words words = indexBytes(block.data() + 64 * word, count, keyByte_);
        lineFeeds_[word] = words.lineFeeds;
        keyBytes_[word] = words.keyBytes;
        blanks_[word] = words.blanks;
    }
}

} // namespace zemlo
