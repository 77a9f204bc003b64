/*
 * Builds an archive in memory in two steps that share data_ and entries_. add() appends an entry's
 * header, path and bytes to data_ and keeps in entries_ what the directory must repeat. finish()
 * works on a copy of data_ and appends the directory and the end record, so more entries may be
 * added afterwards and a later call gives the longer archive.
 */
#include "ZipWriter.h"

#include <cstdint>

#include <zlib.h>

namespace localservice {
namespace {

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// 1 January 2020, 00:00, in MS-DOS form: archives made from the same pictures are the
// same bytes, so their digests stay put across restarts.
constexpr std::uint32_t kDosTime = 0;
// 40 * 512 + 32 + 1 = 20513, or 0x5021, which put16 writes low byte first as 21 50.
constexpr std::uint32_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

}  // namespace

void ZipWriter::add(const std::string& path, const std::string& content) {
    Entry entry;
    entry.path = path;
    entry.size = content.size();
    entry.crc =
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    // Taken before the header goes in: after a first entry with a path of 5 bytes and 100 of
    // content, the second starts at 30 + 5 + 100 = 135.
    entry.offset = data_.size();
    put32(data_, 0x04034b50);
    put16(data_, 10);  // version needed
    put16(data_, 0);   // flags
    put16(data_, 0);   // stored
    put16(data_, kDosTime);
    put16(data_, kDosDate);
    put32(data_, static_cast<std::uint32_t>(entry.crc));
    put32(data_, static_cast<std::uint32_t>(entry.size));
    put32(data_, static_cast<std::uint32_t>(entry.size));
    put16(data_, static_cast<std::uint32_t>(path.size()));
    put16(data_, 0);
    data_ += path;
    data_ += content;
    entries_.push_back(entry);
}

std::string ZipWriter::finish() const {
    std::string out = data_;
    std::size_t directoryStart = out.size();
    for (const auto& entry : entries_) {
        put32(out, 0x02014b50);
        put16(out, 20);  // made by
        put16(out, 10);  // version needed
        put16(out, 0);
        put16(out, 0);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, static_cast<std::uint32_t>(entry.crc));
        put32(out, static_cast<std::uint32_t>(entry.size));
        put32(out, static_cast<std::uint32_t>(entry.size));
        put16(out, static_cast<std::uint32_t>(entry.path.size()));
        put16(out, 0);  // extra
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        // A path ending in a slash is marked as a folder; the path must not be empty.
        put32(out, entry.path.back() == '/' ? 0x10 : 0);
        put32(out, static_cast<std::uint32_t>(entry.offset));
        out += entry.path;
    }
    // Measured before the end record is appended, as that record is no part of the directory.
    std::size_t directorySize = out.size() - directoryStart;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries_.size()));
    put16(out, static_cast<std::uint32_t>(entries_.size()));
    put32(out, static_cast<std::uint32_t>(directorySize));
    put32(out, static_cast<std::uint32_t>(directoryStart));
    put16(out, 0);
    return out;
}

}  // namespace localservice
