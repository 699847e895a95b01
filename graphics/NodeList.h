// Fixed-capacity node lists with a count: the drawing layers and the 3D node list.
#pragma once

#include <array>
#include <cstddef>

/// At most Capacity distinct pointers in insertion order; nothing is allocated.
template <typename T, std::size_t Capacity>
class NodeList {
public:
    /// Appends node; false when it is already present or the list is full.
    bool add(T* node)
    {
        if (node == nullptr || contains(node) || m_count >= Capacity)
            return false;
        m_nodes[m_count++] = node;
        return true;
    }
    /// Removes node and closes the gap, keeping the order; false when absent.
    bool remove(T* node)
    {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_nodes[i] == node) {
                removeAt(i);
                return true;
            }
        return false;
    }
    void removeAt(std::size_t index)
    {
        if (index >= m_count)
            return;
        for (std::size_t i = index + 1; i < m_count; ++i)
            m_nodes[i - 1] = m_nodes[i];
        m_nodes[--m_count] = nullptr;
    }
    /// Moves node to the end (appending it when absent).
    void moveToEnd(T* node)
    {
        remove(node);
        add(node);
    }
    bool contains(const T* node) const
    {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_nodes[i] == node)
                return true;
        return false;
    }
    void clear()
    {
        m_nodes.fill(nullptr);
        m_count = 0;
    }
    std::size_t size() const { return m_count; }
    static constexpr std::size_t capacity() { return Capacity; }
    T* operator[](std::size_t index) const { return m_nodes[index]; }

private:
    std::array<T*, Capacity> m_nodes{};
    std::size_t m_count = 0;
};
