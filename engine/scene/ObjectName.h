#pragma once
// A scene object's name in 16 bytes instead of a std::string's 32: up to 15
// characters are kept in place (every name the game gives: "line", "vertex
// 1234"), a longer one on the heap. Immutable once made; copies copy.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace eng {

class ObjectName {
public:
    ObjectName() { m_bytes[kLast] = 0; }
    explicit ObjectName(std::string_view s) { Assign(s); }
    ObjectName(const ObjectName& other) : ObjectName(other.View()) {}
    ObjectName& operator=(const ObjectName& other) {
        if (this != &other) {
            const std::string copy(other.View());
            Free();
            Assign(copy);
        }
        return *this;
    }
    ~ObjectName() { Free(); }

    std::string_view View() const {
        if (!IsLong()) return {m_bytes, std::size_t(m_bytes[kLast])};
        const char* data;
        std::uint32_t size;
        std::memcpy(&data, m_bytes, sizeof data);
        std::memcpy(&size, m_bytes + sizeof data, sizeof size);
        return {data, size};
    }
    std::string String() const { return std::string(View()); }
    friend bool operator==(const ObjectName& a, std::string_view b) { return a.View() == b; }

private:
    // Bytes 0..14 the characters and byte 15 their count; or a long name's
    // heap pointer and 32-bit size, and kLongMark in byte 15.
    static constexpr std::size_t kLast = 15;
    static constexpr char kLongMark = char(0x80);
    bool IsLong() const { return m_bytes[kLast] == kLongMark; }
    void Assign(std::string_view s) {
        if (s.size() <= kLast) {
            std::memcpy(m_bytes, s.data(), s.size());
            m_bytes[kLast] = char(s.size());
            return;
        }
        char* data = new char[s.size()];
        std::memcpy(data, s.data(), s.size());
        const auto size = std::uint32_t(s.size());
        std::memcpy(m_bytes, &data, sizeof data);
        std::memcpy(m_bytes + sizeof data, &size, sizeof size);
        m_bytes[kLast] = kLongMark;
    }
    void Free() {
        if (!IsLong()) return;
        char* data;
        std::memcpy(&data, m_bytes, sizeof data);
        delete[] data;
        m_bytes[kLast] = 0;
    }

    alignas(8) char m_bytes[16];
};

} // namespace eng
