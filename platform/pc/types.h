// Types shared by both programs and every backend: strings of fixed capacity, text screens,
// colour bytes and key bytes, exactly as a PC text-mode program sees them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// One colour byte: bits 0-3 foreground, 4-6 background, 7 blink.
using TextAttribute = std::uint8_t;

// One byte as the keyboard delivers it: a character code, or 0 followed by a scan code.
using KeyCode = std::uint8_t;

// A length-prefixed string of code page 437 bytes seen through its storage: lets one
// parameter take a ShortString of any capacity (a form field edits its caller's variable).
// Positions are 1-based, as the algorithms that use these strings count them.
class ShortStringRef {
public:
    ShortStringRef(unsigned char* data, std::uint8_t capacity) : Data_(data), Capacity_(capacity) {}

    std::uint8_t Length() const { return Data_[0]; }
    std::uint8_t Capacity() const { return Capacity_; }
    bool Empty() const { return Data_[0] == 0; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Data_ + 1), Data_[0]}; }

    // Character at a 1-based position; 0 outside 1..Length.
    std::uint8_t At(std::size_t position) const
    {
        return (position >= 1 && position <= Data_[0]) ? Data_[position] : 0;
    }
    void SetAt(std::size_t position, std::uint8_t ch)
    {
        if (position >= 1 && position <= Data_[0]) Data_[position] = ch;
    }

    // Keeps the first Capacity characters of a longer text.
    void Assign(std::string_view text)
    {
        std::size_t n = text.size() < Capacity_ ? text.size() : Capacity_;
        std::memmove(Data_ + 1, text.data(), n);
        Data_[0] = static_cast<std::uint8_t>(n);
    }
    void Clear() { Data_[0] = 0; }

    // A character that does not fit is dropped.
    void Append(std::uint8_t ch)
    {
        if (Data_[0] < Capacity_) Data_[++Data_[0]] = ch;
    }
    void Append(std::string_view text)
    {
        for (char c : text) Append(static_cast<std::uint8_t>(c));
    }

    // Removes count characters from a 1-based position; past the end removes what is there.
    void Delete(std::size_t position, std::size_t count)
    {
        std::size_t len = Data_[0];
        if (position < 1 || position > len || count == 0) return;
        if (count > len - position + 1) count = len - position + 1;
        std::memmove(Data_ + position, Data_ + position + count, len - (position - 1) - count);
        Data_[0] = static_cast<std::uint8_t>(len - count);
    }

    // Inserts before a 1-based position (Length + 1 appends); the last character is lost when full.
    void Insert(std::size_t position, std::uint8_t ch)
    {
        std::size_t len = Data_[0];
        if (position < 1 || position > len + 1) return;
        if (len == Capacity_) {
            if (position > len) return;
            --len;
        }
        std::memmove(Data_ + position + 1, Data_ + position, len - (position - 1));
        Data_[position] = ch;
        Data_[0] = static_cast<std::uint8_t>(len + 1);
    }

    // Shortens, or lengthens with spaces, within the capacity.
    void SetLength(std::size_t length)
    {
        if (length > Capacity_) length = Capacity_;
        for (std::size_t i = Data_[0] + 1; i <= length; ++i) Data_[i] = ' ';
        Data_[0] = static_cast<std::uint8_t>(length);
    }

    ShortStringRef& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }
    bool operator==(std::string_view text) const { return View() == text; }

private:
    unsigned char* Data_;
    std::uint8_t Capacity_;
};

// A string variable with a declared capacity (1-255) that cuts a longer text on assignment.
template <std::size_t N>
class ShortString {
    static_assert(N >= 1 && N <= 255, "a ShortString holds 1 to 255 characters");

public:
    ShortString() = default;
    ShortString(std::string_view text) { Ref().Assign(text); }
    ShortString(const char* text) { Ref().Assign(text); }
    template <std::size_t Other>
    ShortString(const ShortString<Other>& other)
    {
        Ref().Assign(other.View());
    }

    ShortString& operator=(std::string_view text)
    {
        Ref().Assign(text);
        return *this;
    }
    ShortString& operator=(const char* text) { return *this = std::string_view(text); }
    template <std::size_t Other>
    ShortString& operator=(const ShortString<Other>& other)
    {
        Ref().Assign(other.View());
        return *this;
    }

    ShortStringRef Ref() { return ShortStringRef(Data_, static_cast<std::uint8_t>(N)); }
    operator ShortStringRef() { return Ref(); }

    static constexpr std::uint8_t MaxLength = static_cast<std::uint8_t>(N);
    std::uint8_t Capacity() const { return MaxLength; }
    std::uint8_t Length() const { return Data_[0]; }
    bool Empty() const { return Data_[0] == 0; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Data_ + 1), Data_[0]}; }
    std::string Str() const { return std::string(View()); }
    std::uint8_t At(std::size_t position) const
    {
        return (position >= 1 && position <= Data_[0]) ? Data_[position] : 0;
    }
    void SetAt(std::size_t position, std::uint8_t ch) { Ref().SetAt(position, ch); }
    void Clear() { Data_[0] = 0; }
    void Append(std::uint8_t ch) { Ref().Append(ch); }
    void Append(std::string_view text) { Ref().Append(text); }
    void Delete(std::size_t position, std::size_t count) { Ref().Delete(position, count); }
    void Insert(std::size_t position, std::uint8_t ch) { Ref().Insert(position, ch); }
    void SetLength(std::size_t length) { Ref().SetLength(length); }

    bool operator==(std::string_view text) const { return View() == text; }
    template <std::size_t Other>
    bool operator==(const ShortString<Other>& other) const
    {
        return View() == other.View();
    }

private:
    unsigned char Data_[N + 1] = {};
};

// A whole text screen as the adapter holds it: character byte then attribute byte per cell,
// row after row, 80 columns.
constexpr int ScreenColumns = 80;

template <int Rows>
struct ScreenImageOf {
    static constexpr int RowCount = Rows;
    static constexpr std::size_t Size = static_cast<std::size_t>(ScreenColumns) * Rows * 2;
    std::array<std::uint8_t, Size> Bytes{};
};

using ScreenImage = ScreenImageOf<25>;    // 4000 bytes
using ScreenImage50 = ScreenImageOf<50>;  // 8000 bytes

// Byte offset of the cell at a 1-based column and row.
constexpr std::size_t CellOffset(int column, int row)
{
    return (static_cast<std::size_t>(row - 1) * ScreenColumns + static_cast<std::size_t>(column - 1)) * 2;
}
