/*
 * Builds and parses ZIP bytes in memory. ZipWriter::add appends an entry's local header, name and
 * raw deflate data to out_ and keeps its facts in entries_; finish replays those as the central
 * directory and closes with the end record, so adding has to come first. readZip works from the
 * back: it finds the end record, walks the directory and takes sizes, CRCs and offsets from there.
 * Bad input ends in a ZipError, with no partial result.
 */
#include "archive/zip.h"

#include <zlib.h>

#include <cstring>

namespace velmoria::service::archive {

namespace {

// Low byte first, as ZIP stores its numbers whatever the machine's order: 0x0800 goes out as 00
// 08.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
// The bounds check here also covers get32, so readZip can read fields at offsets taken from the
// file itself.
std::uint32_t get16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) throw ZipError("the archive is cut short");
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t get32(std::string_view b, std::size_t at) {
  return get16(b, at) | (get16(b, at + 2) << 16);
}

std::string deflateRaw(std::string_view bytes) {
  z_stream z{};
  // Window bits of -15 give raw deflate without zlib's header and checksum, the form a ZIP entry
  // holds.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw ZipError("cannot compress");
  }
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Comes before the check of rc, so zlib's memory is freed on failure too.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw ZipError("cannot compress");
  return out;
}

std::string inflateRaw(std::string_view packed, std::uint64_t size) {
  // Allocated up front at the declared size, so readZip has to check that size against the limits
  // first.
  std::string out(size, '\0');
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw ZipError("cannot unpack");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  // Both tests are needed: a stream can end properly after 90 bytes when 100 were declared.
  bool whole = rc == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  // A stream that would unpack to more than its declared size stops here.
  if (!whole) throw ZipError("an entry does not unpack to its declared size");
  return out;
}

}  // namespace

void ZipWriter::add(std::string_view name, std::string_view bytes) {
  // The format's sizes and offsets are 32-bit fields, so larger values are refused before the
  // casts below.
  if (bytes.size() > 0xfffffffful || out_.size() > 0xfffffffful) {
    throw ZipError("the archive is too large");
  }
  Entry e;
  e.name = std::string(name);
  e.crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  e.size = static_cast<std::uint32_t>(bytes.size());
  // Taken before the header is written, so it points at the entry's local header, where readZip
  // expects the signature.
  e.offset = static_cast<std::uint32_t>(out_.size());
  auto packed = deflateRaw(bytes);
  e.packed = static_cast<std::uint32_t>(packed.size());
  put32(out_, 0x04034b50);
  put16(out_, 20);      // version needed
  put16(out_, 0x0800);  // names are UTF-8
  put16(out_, 8);       // deflate
  put16(out_, 0);
  put16(out_, 0x21);  // 1980-01-01
  put32(out_, e.crc);
  put32(out_, e.packed);
  put32(out_, e.size);
  put16(out_, static_cast<std::uint32_t>(e.name.size()));
  put16(out_, 0);
  out_ += e.name;
  out_ += packed;
  entries_.push_back(std::move(e));
}

std::string ZipWriter::finish() {
  auto start = static_cast<std::uint32_t>(out_.size());
  for (const auto& e : entries_) {
    put32(out_, 0x02014b50);
    put16(out_, 0x031e);  // made by: Unix, 3.0
    put16(out_, 20);
    put16(out_, 0x0800);
    put16(out_, 8);
    put16(out_, 0);
    put16(out_, 0x21);
    put32(out_, e.crc);
    put32(out_, e.packed);
    put32(out_, e.size);
    put16(out_, static_cast<std::uint32_t>(e.name.size()));
    put16(out_, 0);
    put16(out_, 0);
    put16(out_, 0);
    put16(out_, 0);
    put32(out_, 0100600u << 16);  // a plain file, mode 0600
    put32(out_, e.offset);
    out_ += e.name;
  }
  // Measured before the end record is appended, so it covers the directory alone.
  auto size = static_cast<std::uint32_t>(out_.size()) - start;
  put32(out_, 0x06054b50);
  put16(out_, 0);
  put16(out_, 0);
  put16(out_, static_cast<std::uint32_t>(entries_.size()));
  put16(out_, static_cast<std::uint32_t>(entries_.size()));
  put32(out_, size);
  put32(out_, start);
  put16(out_, 0);
  return std::move(out_);
}

std::map<std::string, std::string> readZip(std::string_view b, const ZipLimits& limits) {
  if (b.size() < 22) throw ZipError("not an archive");
  // The end record is within the last 64 KiB (its comment is at most that long).
  std::size_t end = std::string_view::npos;
  std::size_t lowest = b.size() > 22 + 0xffff ? b.size() - 22 - 0xffff : 0;
  // The decrement sits in the condition, so position 0 is tested without the unsigned index
  // wrapping: for 100 bytes the tests run from 78 down to 0.
  for (std::size_t at = b.size() - 22 + 1; at-- > lowest;) {
    if (get32(b, at) == 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) throw ZipError("not an archive");
  std::size_t count = get16(b, end + 10);
  std::size_t at = get32(b, end + 16);
  if (count > limits.maxEntries) throw ZipError("too many entries");
  std::map<std::string, std::string> entries;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (get32(b, at) != 0x02014b50) throw ZipError("a damaged directory");
    std::uint32_t flags = get16(b, at + 8);
    std::uint32_t method = get16(b, at + 10);
    std::uint32_t crc = get32(b, at + 16);
    std::uint64_t packed = get32(b, at + 20);
    std::uint64_t size = get32(b, at + 24);
    std::size_t nameLength = get16(b, at + 28);
    std::size_t extra = get16(b, at + 30);
    std::size_t comment = get16(b, at + 32);
    std::size_t local = get32(b, at + 42);
    if (at + 46 + nameLength > b.size()) throw ZipError("a damaged directory");
    std::string name(b.substr(at + 46, nameLength));
    at += 46 + nameLength + extra + comment;
    if (flags & 0x1) throw ZipError("encrypted entries are not read");
    // Checked on the declared size, before the content is allocated. With the default limits four
    // entries of 256 MiB fill the total exactly, and a fifth that is not empty is refused.
    if (size > limits.maxEntryBytes || (total += size) > limits.maxTotalBytes) {
      throw ZipError("the archive unpacks to more than is allowed");
    }
    if (get32(b, local) != 0x04034b50) throw ZipError("a damaged entry");
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the data's start is worked out from these.
    std::size_t data = local + 30 + get16(b, local + 26) + get16(b, local + 28);
    if (data + packed > b.size()) throw ZipError("the archive is cut short");
    auto raw = b.substr(data, packed);
    std::string content;
    if (method == 0) {
      if (packed != size) throw ZipError("a damaged entry");
      content = std::string(raw);
    } else if (method == 8) {
      content = inflateRaw(raw, size);
    } else {
      throw ZipError("an entry is packed in an unknown way");
    }
    if (crc32(0, reinterpret_cast<const Bytef*>(content.data()),
              static_cast<uInt>(content.size())) != crc) {
      throw ZipError("an entry fails its check");
    }
    if (!entries.emplace(std::move(name), std::move(content)).second) {
      throw ZipError("an entry name appears twice");
    }
  }
  return entries;
}

}  // namespace velmoria::service::archive
