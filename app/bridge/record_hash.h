// Hashing and comparing the application's records: every field in declaration
// order, so that equal values hash equally. An optional is fed as a presence
// flag and its value, a list as its count and its elements, an enum as its
// case's position, a double as its bits with both zeros alike.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace agendo::ui {

// Whether two texts are canonically equivalent Unicode (equal after normalisation).
bool canonicallyEqual(const QString& a, const QString& b);

class RecordHasher {
public:
    explicit RecordHasher(size_t seed) : state_(seed) {}

    void add(bool value) { mix(value ? 1 : 0); }
    template <std::integral T>
    void add(T value)
    {
        mix(::qHash(value));
    }
    void add(double value) { add(value == 0.0 ? std::uint64_t(0) : std::bit_cast<std::uint64_t>(value)); }
    void add(const QString& value) { mix(::qHash(value)); }
    // Canonically equivalent texts hash alike.
    void addCanonical(const QString& value);
    template <class E>
        requires std::is_enum_v<E>
    void add(E value)
    {
        add(int(value));
    }
    template <class T>
    void add(const std::optional<T>& value)
    {
        add(value.has_value());
        if (value) add(*value);
    }
    template <class T>
    void add(const QList<T>& values)
    {
        add(std::uint64_t(values.size()));
        for (const T& value : values) add(value);
    }
    // A record or an enum with fields: its own hash.
    template <class T>
        requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
    void add(const T& value)
    {
        mix(qHash(value, 0));
    }

    size_t result() const { return state_; }

private:
    void mix(size_t value) { state_ ^= value + 0x9e3779b97f4a7c15u + (state_ << 6) + (state_ >> 2); }

    size_t state_;
};

}  // namespace agendo::ui
