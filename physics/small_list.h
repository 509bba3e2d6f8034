#pragma once
// SmallList<T, N>: an ordered, growable list of trivially copyable values that
// keeps up to N entries inside itself and moves to the heap only past them.
// It offers the part of std::vector the engine's clients use: push_back,
// size, empty, indexing, front/back, begin/end as plain pointers, data,
// erase of a range and clear.
//
// A force usually lists two particles and a spring one pair; with the entries
// held in the force object itself a system of millions of springs is one
// allocation per spring instead of three, and a step reads each spring from
// one place.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T, std::size_t N>
class SmallList {
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved with memcpy");
    static_assert(N > 0, "at least one entry lives inside the list");
    // An entry's bytes, whatever T is (the lists hold pointers too).
    static constexpr std::size_t kEntryBytes = sizeof(T);  // NOLINT(bugprone-sizeof-expression)

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    SmallList() = default;
    SmallList(const SmallList& other) { append(other.begin(), other.end()); }
    SmallList& operator=(const SmallList& other)
    {
        if (this != &other) {
            clear();
            append(other.begin(), other.end());
        }
        return *this;
    }
    ~SmallList()
    {
        if (onHeap()) {
            ::operator delete(heap_);
        }
    }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_type capacity() const { return capacity_; }

    T* data() { return onHeap() ? heap_ : inline_; }
    const T* data() const { return onHeap() ? heap_ : inline_; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }

    // Unchecked, like std::vector's.
    T& operator[](size_type i) { return data()[i]; }
    const T& operator[](size_type i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void push_back(const T& value)
    {
        if (size_ == capacity_) {
            const T copy = value;  // value may live in this list
            reserve(2 * static_cast<size_type>(capacity_));
            data()[size_++] = copy;
            return;
        }
        data()[size_++] = value;
    }

    // Removes [first, last), keeping the order of the rest; returns the
    // position that followed the removed range.
    iterator erase(const_iterator first, const_iterator last)
    {
        T* base = data();
        T* from = base + (first - base);
        const std::size_t tail = static_cast<std::size_t>(end() - last);
        if (first != last && tail > 0) {
            std::memmove(static_cast<void*>(from), static_cast<const void*>(last), tail * kEntryBytes);
        }
        size_ -= static_cast<std::uint32_t>(last - first);
        return from;
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }

    void clear() { size_ = 0; }

    void reserve(size_type wanted)
    {
        if (wanted <= capacity_) {
            return;
        }
        assert(wanted <= UINT32_MAX && "SmallList: more entries than it can count");
        T* grown = static_cast<T*>(::operator new(wanted* kEntryBytes));
        if (size_ > 0) {
            std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data()), size_ * kEntryBytes);
        }
        if (onHeap()) {
            ::operator delete(heap_);
        }
        heap_ = grown;
        capacity_ = static_cast<std::uint32_t>(wanted);
    }

private:
    bool onHeap() const { return capacity_ > N; }

    void append(const T* first, const T* last)
    {
        reserve(size_ + static_cast<size_type>(last - first));
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N;
    // The entries themselves while they fit, a heap block once they do not.
    union {
        T inline_[N];
        T* heap_;
    };
};
