#pragma once

#include "tree/git/BlobCounts.h"

#include <optional>
#include <string>
#include <string_view>

namespace zemlo::git {

// The first line of a cache file: the tool and the version that wrote it, and the layout.
extern const std::string_view CACHE_STAMP;

// Counts kept between runs in a text file: the stamp, one line per blob (its id, its
// syntax, its counts), one per tree of a history ("tree", its key's digest, the totals of
// each syntax), and a last line with the number of those lines, so that a file cut short is
// told from a whole one.
struct CacheReading {
    std::optional<std::string> refusal; // why the file is not used; empty when read or absent
    bool read = false;                  // the file was there and whole
};

// Adds the counts in the file to counts. A file that is absent is an empty cache; one of
// another version, or not whole, adds nothing and says why.
CacheReading readCountsCache(const std::string& name, BlobCounts& counts);

// Writes all the counts to a new file beside name and renames it over name, so that a
// run cut short leaves the old cache or the new one, never a part. The failure's text.
std::optional<std::string> writeCountsCache(const std::string& name, const BlobCounts& counts);

// The cache's text, and reading it back: counts adds the blobs only from a whole file of
// this version, and nothing otherwise.
std::string cacheText(const BlobCounts& counts);
enum class CacheText { Read, OtherVersion, NotWhole };
CacheText readCacheText(std::string_view text, BlobCounts& counts);

} // namespace zemlo::git
