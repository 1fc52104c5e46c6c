// Bounds-checked little-endian reader over a byte span. Every binary format
// the program reads (metafile, RIFF WAVE) goes through this one class, so a
// short or lying file turns into a ParseError instead of an out-of-bounds read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace core {

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) noexcept : data_(data) {}

    std::size_t position() const noexcept { return pos_; }
    std::size_t size() const noexcept { return data_.size(); }
    std::size_t remaining() const noexcept { return data_.size() - pos_; }
    bool atEnd() const noexcept { return pos_ == data_.size(); }

    std::uint8_t u8() { need(1, "byte"); return data_[pos_++]; }
    std::uint16_t u16()
    {
        need(2, "16-bit value");
        const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32()
    {
        need(4, "32-bit value");
        const std::uint32_t v = static_cast<std::uint32_t>(data_[pos_])
            | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8)
            | (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16)
            | (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // The next n bytes, without copying; the reader moves past them.
    std::span<const std::uint8_t> bytes(std::size_t n, const char* what = "data")
    {
        need(n, what);
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A reader over the next n bytes; this reader moves past them.
    ByteReader sub(std::size_t n, const char* what = "block") { return ByteReader(bytes(n, what)); }

    void skip(std::size_t n, const char* what = "data") { need(n, what); pos_ += n; }
    void seek(std::size_t pos)
    {
        if (pos > data_.size())
            throw ParseError("seek to " + std::to_string(pos) + " past the end (" + std::to_string(data_.size()) + " bytes)");
        pos_ = pos;
    }

private:
    void need(std::size_t n, const char* what) const
    {
        if (n > data_.size() - pos_)
            throw ParseError(std::string("truncated: ") + what + " of " + std::to_string(n) + " bytes at offset "
                             + std::to_string(pos_) + ", only " + std::to_string(data_.size() - pos_) + " left");
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

} // namespace core
