/*
 * Holds up to N elements in an inline std::array plus a live count; only the first count slots are
 * elements, and clear, pop_back and erase shorten the count without destroying the slots behind
 * it. push_back and insert throw std::length_error at capacity. MemberVar<StaticVector> tests
 * full() itself before each push_back, so a file with too many rows is refused as a ReadError
 * instead.
 */
#pragma once
// A vector with a fixed capacity and inline storage: tables that the instrument bounds
// (1000 k-factor rows) can never grow past their limit.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace Sys {

template <class T, size_t N>
class StaticVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_t capacity() { return N; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == N; }

    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    // Checked against the live count, not N, so slots past the last element are refused although
    // the storage holds them.
    T& at(size_t i) {
        if (i >= count_) throw std::out_of_range("StaticVector index out of range");
        return items_[i];
    }
    const T& at(size_t i) const {
        if (i >= count_) throw std::out_of_range("StaticVector index out of range");
        return items_[i];
    }
    T& back() { return items_[count_ - 1]; }

    iterator begin() { return items_.data(); }
    iterator end() { return items_.data() + count_; }
    const_iterator begin() const { return items_.data(); }
    const_iterator end() const { return items_.data() + count_; }

    void clear() { count_ = 0; }
    void push_back(T value) {
        if (count_ == N) throw std::length_error("StaticVector is full");
        items_[count_++] = std::move(value);
    }
    void pop_back() {
        if (count_ > 0) --count_;
    }
    // Removes the element at position, shifting the rest down.
    iterator erase(iterator position) {
        // Moves each later element one slot down; the vacated last slot keeps a moved-from value
        // until it is overwritten.
        for (iterator p = position; p + 1 < end(); ++p) *p = std::move(*(p + 1));
        --count_;
        return position;
    }
    iterator insert(iterator position, T value) {
        if (count_ == N) throw std::length_error("StaticVector is full");
        // Shifts from the end backward so nothing is overwritten before it moves: with count 3 and
        // insert at 1, slot 3 takes 2, slot 2 takes 1, then the value goes into 1.
        for (iterator p = end(); p > position; --p) *p = std::move(*(p - 1));
        *position = std::move(value);
        ++count_;
        return position;
    }

private:
    std::array<T, N> items_{};
    size_t count_ = 0;
};

}  // namespace Sys
