#pragma once

// RapidJSON 1.1.0 starts its parse stacks as null pointers and computes `top + size` on the first
// push, an offset applied to a null pointer (undefined behaviour that clang's UBSan reports on
// every parse). The stream reader's documents and readers take their stacks from this allocator
// type, whose stack below owns a buffer from construction on, so no pointer it computes is null.
// Include this before any other RapidJSON header.
#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

#include <algorithm>
#include <cstddef>

namespace vontel::providers {

struct JsonLineStackAllocator : rapidjson::CrtAllocator {};

} // namespace vontel::providers

RAPIDJSON_NAMESPACE_BEGIN
namespace internal {

// The interface of RapidJSON's own stack, with a buffer that exists from the start.
template <>
class Stack<vontel::providers::JsonLineStackAllocator> {
public:
    using Allocator = vontel::providers::JsonLineStackAllocator;
    static constexpr size_t kMinimumCapacity = 256;

    Stack(Allocator* allocator, size_t capacity)
        : m_allocator(allocator != nullptr ? allocator : new Allocator), m_ownAllocator(allocator == nullptr),
          m_initialCapacity(std::max(capacity, kMinimumCapacity)) {
        resize(m_initialCapacity);
    }
    ~Stack() {
        Allocator::Free(m_bottom);
        if (m_ownAllocator)
            delete m_allocator;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    void Swap(Stack& other) noexcept {
        std::swap(m_allocator, other.m_allocator);
        std::swap(m_ownAllocator, other.m_ownAllocator);
        std::swap(m_bottom, other.m_bottom);
        std::swap(m_top, other.m_top);
        std::swap(m_end, other.m_end);
        std::swap(m_initialCapacity, other.m_initialCapacity);
    }

    void Clear() { m_top = m_bottom; }
    // Keeps a buffer of the initial size, never none.
    void ShrinkToFit() {
        if (GetCapacity() > m_initialCapacity)
            resize(std::max(GetSize(), m_initialCapacity));
    }

    template <typename T>
    void Reserve(size_t count = 1) {
        if (sizeof(T) * count > static_cast<size_t>(m_end - m_top))
            resize(std::max(GetCapacity() + (GetCapacity() + 1) / 2, GetSize() + sizeof(T) * count));
    }

    template <typename T>
    T* Push(size_t count = 1) {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }

    template <typename T>
    T* PushUnsafe(size_t count = 1) {
        RAPIDJSON_ASSERT(sizeof(T) * count <= static_cast<size_t>(m_end - m_top));
        T* pushed = reinterpret_cast<T*>(m_top);
        m_top += sizeof(T) * count;
        return pushed;
    }

    template <typename T>
    T* Pop(size_t count) {
        RAPIDJSON_ASSERT(GetSize() >= count * sizeof(T));
        m_top -= count * sizeof(T);
        return reinterpret_cast<T*>(m_top);
    }

    template <typename T>
    T* Top() {
        RAPIDJSON_ASSERT(GetSize() >= sizeof(T));
        return reinterpret_cast<T*>(m_top - sizeof(T));
    }
    template <typename T>
    const T* Top() const {
        RAPIDJSON_ASSERT(GetSize() >= sizeof(T));
        return reinterpret_cast<const T*>(m_top - sizeof(T));
    }
    template <typename T>
    T* End() { return reinterpret_cast<T*>(m_top); }
    template <typename T>
    const T* End() const { return reinterpret_cast<const T*>(m_top); }
    template <typename T>
    T* Bottom() { return reinterpret_cast<T*>(m_bottom); }
    template <typename T>
    const T* Bottom() const { return reinterpret_cast<const T*>(m_bottom); }

    bool HasAllocator() const { return true; }
    Allocator& GetAllocator() { return *m_allocator; }
    bool Empty() const { return m_top == m_bottom; }
    size_t GetSize() const { return static_cast<size_t>(m_top - m_bottom); }
    size_t GetCapacity() const { return static_cast<size_t>(m_end - m_bottom); }

private:
    void resize(size_t capacity) {
        const size_t size = GetSize();
        m_bottom = static_cast<char*>(m_allocator->Realloc(m_bottom, GetCapacity(), capacity));
        m_top = m_bottom + size;
        m_end = m_bottom + capacity;
    }

    Allocator* m_allocator;
    bool m_ownAllocator;
    size_t m_initialCapacity;
    char* m_bottom = nullptr;
    char* m_top = nullptr;
    char* m_end = nullptr;
};

} // namespace internal
RAPIDJSON_NAMESPACE_END
