// Listings as grabbers and EPG services ship them: plain XML, or packed by
// gzip or xz, told apart by their first bytes (never by the file's name, so
// a pipe works as a file does). A packed source is unpacked as it is read,
// block by block, so memory stays flat whatever its size.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "interchange/byte_source.h"

namespace interchange {

// Bytes that are no listings, or a packed stream that is damaged or cut off
// ("a truncated gzip archive"): the message says which.
class ListingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The unpacked bytes of `packed`, which must outlive it. The first read
// looks at the first bytes: gzip (1f 8b) and xz (fd 37 7a 58 5a 00) are
// unpacked (one member after another, as gunzip and xz -d do), text goes
// through as it is, and any other binary start raises ListingsError "not
// XMLTV listings (starts with 50 4b 03 04)", naming the packer where it is
// one this program does not unpack. A packed stream that ends before its end
// mark, or whose data is damaged, raises ListingsError at the read that meets
// it.
class UnpackedSource : public ByteSource {
 public:
  explicit UnpackedSource(ByteSource& packed);
  ~UnpackedSource() override;
  UnpackedSource(const UnpackedSource&) = delete;
  UnpackedSource& operator=(const UnpackedSource&) = delete;
  size_t read(std::span<char> buffer) override;

  // Unpacks; behind read() once the first bytes have said which.
  class Unpacker;

 private:
  void start();

  ByteSource& packed_;
  bool started_ = false;
  std::unique_ptr<Unpacker> unpacker_;  // none: plain text
  // The first bytes, read to decide, handed out before the rest.
  std::array<char, 1 << 16> head_{};
  size_t head_size_ = 0, head_at_ = 0;
};

}  // namespace interchange
