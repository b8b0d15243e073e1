#include "interchange/unpacked_source.h"

#include <lzma.h>
// next_in as a pointer to const bytes.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace interchange {

namespace {

constexpr size_t kBlock = 1 << 16;
// Enough of the start to tell a packer by: xz's mark is six bytes.
constexpr size_t kMarkBytes = 6;
// What an xz stream may ask for its dictionary: xz -9 needs 65 MiB; more is
// refused rather than taken.
constexpr uint64_t kXzMemory = uint64_t{256} << 20;

bool starts_with(std::span<const char> head, std::string_view mark) {
  return head.size() >= mark.size() && std::memcmp(head.data(), mark.data(), mark.size()) == 0;
}

enum class Kind { text, gzip, xz };

// Packers this program does not unpack, by their marks: named in the refusal.
struct Mark {
  std::string_view bytes;
  const char* packer;
};
constexpr Mark kOtherPackers[] = {
    {"BZh", "bzip2"},
    {"\x28\xb5\x2f\xfd", "zstd"},
    {"PK\x03\x04", "zip"},
    {"\x04\x22\x4d\x18", "lz4"},
    {"7z\xbc\xaf\x27\x1c", "7-Zip"},
    {"LZIP", "lzip"},
    {"\x1f\x9d", "compress"},
};

// A control character that no text of XML begins with (XML allows only tab,
// line feed and carriage return).
bool is_binary_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
}

std::string hex_start(std::span<const char> head) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < std::min<size_t>(head.size(), 4); ++i) {
    const auto b = static_cast<unsigned char>(head[i]);
    if (!out.empty()) out += ' ';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

Kind kind_of(std::span<const char> head) {
  if (starts_with(head, "\x1f\x8b")) return Kind::gzip;
  if (starts_with(head, std::string_view("\xfd"
                                         "7zXZ\0",
                                         6)))
    return Kind::xz;
  for (const Mark& mark : kOtherPackers) {
    if (starts_with(head, mark.bytes)) {
      throw ListingsError("not XMLTV listings (starts with " + hex_start(head) + ": packed by " +
                          mark.packer + ", which this program does not unpack)");
    }
  }
  // UTF-16 text, with its byte-order mark or without ("<" as two bytes).
  if (starts_with(head, "\xfe\xff") || starts_with(head, "\xff\xfe") ||
      starts_with(head, std::string_view("\0<", 2)) ||
      starts_with(head, std::string_view("<\0", 2)))
    return Kind::text;
  const std::span<const char> first = head.first(std::min<size_t>(head.size(), 8));
  if (std::any_of(first.begin(), first.end(), is_binary_byte))
    throw ListingsError("not XMLTV listings (starts with " + hex_start(head) + ")");
  return Kind::text;
}

}  // namespace

class UnpackedSource::Unpacker {
 public:
  Unpacker(ByteSource& packed, std::span<const char> head) : packed_(packed) {
    std::memcpy(input_.data(), head.data(), head.size());
    input_size_ = head.size();
  }
  virtual ~Unpacker() = default;
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;
  // Unpacked bytes into `out`, at least one; 0 at the end of the stream.
  virtual size_t read(std::span<char> out) = 0;

 protected:
  // The next packed bytes: their place and count, 0 at the end of the source.
  size_t refill(const unsigned char*& at) {
    if (input_size_ == 0) input_size_ = packed_.read(std::span<char>(input_.data(), kBlock));
    at = reinterpret_cast<const unsigned char*>(input_.data());
    const size_t n = input_size_;
    input_size_ = 0;
    return n;
  }

 private:
  ByteSource& packed_;
  std::array<char, kBlock> input_{};
  size_t input_size_ = 0;  // bytes in input_ not yet handed out
};

namespace {

class GzipUnpacker : public UnpackedSource::Unpacker {
 public:
  GzipUnpacker(ByteSource& packed, std::span<const char> head) : Unpacker(packed, head) {
    if (inflateInit2(&z_, 15 + 16) != Z_OK) throw std::bad_alloc();  // gzip only
  }
  ~GzipUnpacker() override { inflateEnd(&z_); }
  GzipUnpacker(const GzipUnpacker&) = delete;
  GzipUnpacker& operator=(const GzipUnpacker&) = delete;

  size_t read(std::span<char> out) override {
    if (out.empty()) return 0;
    z_.next_out = reinterpret_cast<unsigned char*>(out.data());
    z_.avail_out = static_cast<uInt>(out.size());
    while (z_.avail_out == out.size() && !ended_) {
      if (z_.avail_in == 0) {
        const unsigned char* at = nullptr;
        const size_t got = refill(at);
        if (got == 0) {
          if (!member_done_) throw ListingsError("a truncated gzip archive (it ends too soon)");
          ended_ = true;
          break;
        }
        z_.next_in = at;
        z_.avail_in = static_cast<uInt>(got);
      }
      // More bytes after a member: another member follows, as gunzip reads it.
      if (member_done_) {
        inflateReset(&z_);
        member_done_ = false;
      }
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        member_done_ = true;
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        throw ListingsError(std::string("a damaged gzip archive (") +
                            (z_.msg != nullptr ? z_.msg : "data error") + ")");
      }
    }
    return out.size() - z_.avail_out;
  }

 private:
  z_stream z_{};
  bool member_done_ = false;  // the last member ended with the bytes read so far
  bool ended_ = false;
};

class XzUnpacker : public UnpackedSource::Unpacker {
 public:
  XzUnpacker(ByteSource& packed, std::span<const char> head) : Unpacker(packed, head) {
    if (lzma_stream_decoder(&s_, kXzMemory, LZMA_CONCATENATED) != LZMA_OK) throw std::bad_alloc();
  }
  ~XzUnpacker() override { lzma_end(&s_); }
  XzUnpacker(const XzUnpacker&) = delete;
  XzUnpacker& operator=(const XzUnpacker&) = delete;

  size_t read(std::span<char> out) override {
    if (out.empty()) return 0;
    s_.next_out = reinterpret_cast<uint8_t*>(out.data());
    s_.avail_out = out.size();
    while (s_.avail_out == out.size() && !ended_) {
      if (s_.avail_in == 0 && !input_ended_) {
        const unsigned char* at = nullptr;
        s_.avail_in = refill(at);
        s_.next_in = at;
        input_ended_ = s_.avail_in == 0;
      }
      const lzma_ret rc = lzma_code(&s_, input_ended_ ? LZMA_FINISH : LZMA_RUN);
      switch (rc) {
        case LZMA_OK: break;
        case LZMA_STREAM_END: ended_ = true; break;
        case LZMA_BUF_ERROR: throw ListingsError("a truncated xz archive (it ends too soon)");
        case LZMA_MEM_ERROR: throw std::bad_alloc();
        case LZMA_MEMLIMIT_ERROR:
          throw ListingsError("an xz archive that needs more than 256 MiB of memory to unpack");
        case LZMA_OPTIONS_ERROR: throw ListingsError("an xz archive with options xz 5 cannot read");
        default: throw ListingsError("a damaged xz archive");
      }
    }
    return out.size() - s_.avail_out;
  }

 private:
  lzma_stream s_ = LZMA_STREAM_INIT;
  bool input_ended_ = false;
  bool ended_ = false;
};

}  // namespace

UnpackedSource::UnpackedSource(ByteSource& packed) : packed_(packed) {}
UnpackedSource::~UnpackedSource() = default;

void UnpackedSource::start() {
  started_ = true;
  // A pipe may hand over fewer bytes than a mark at first.
  while (head_size_ < kMarkBytes) {
    const size_t got = packed_.read(std::span<char>(head_).subspan(head_size_));
    if (got == 0) break;
    head_size_ += got;
  }
  const std::span<const char> head(head_.data(), head_size_);
  switch (kind_of(head)) {
    case Kind::text: break;
    case Kind::gzip: unpacker_ = std::make_unique<GzipUnpacker>(packed_, head); break;
    case Kind::xz: unpacker_ = std::make_unique<XzUnpacker>(packed_, head); break;
  }
  if (unpacker_) head_size_ = 0;
}

size_t UnpackedSource::read(std::span<char> buffer) {
  if (!started_) start();
  if (unpacker_) return unpacker_->read(buffer);
  if (head_at_ < head_size_) {
    const size_t n = std::min(buffer.size(), head_size_ - head_at_);
    std::memcpy(buffer.data(), head_.data() + head_at_, n);
    head_at_ += n;
    return n;
  }
  return packed_.read(buffer);
}

}  // namespace interchange
