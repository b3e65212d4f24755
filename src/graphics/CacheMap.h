#pragma once
// A small least-recently-used cache of owned pointers. get moves an entry to
// the front; put adds one at the front and, past the capacity, drops the
// entry at the back: its listener frees it (onCacheRemove), or the cache
// deletes it when there is no listener. Destroying the cache drops every
// entry the same way.
#include <cstddef>
#include <iterator>
#include <list>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

template <class V>
class CacheListener {
public:
    virtual ~CacheListener() = default;
    // The cache dropped this value; the listener frees it.
    virtual void onCacheRemove(V value) = 0;
};

template <class K, class V>
class CacheMap {
    static_assert(std::is_pointer_v<V>, "CacheMap holds owned pointers");

public:
    // A capacity below 1 counts as 1: an entry just put is always there to use.
    explicit CacheMap(int capacity, CacheListener<V>* listener = nullptr)
        : m_capacity(capacity < 1 ? 1 : static_cast<std::size_t>(capacity)), m_listener(listener) {}
    ~CacheMap() { clear(); }

    CacheMap(const CacheMap&) = delete;
    CacheMap& operator=(const CacheMap&) = delete;

    // The value, now the most recently used; null when absent.
    V get(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }

    // Adds the value under the key as the most recently used one. A key that
    // is already present changes nothing and the value is not taken: false,
    // and it stays the caller's.
    bool put(const K& key, V value) {
        if (m_index.count(key) != 0) return false;
        m_order.emplace_front(key, value);
        m_index.emplace(key, m_order.begin());
        if (m_order.size() > m_capacity) {
            auto last = std::prev(m_order.end());
            V dropped = last->second;
            m_index.erase(last->first);
            m_order.erase(last);
            drop(dropped);
        }
        return true;
    }

    // Drops every entry.
    void clear() {
        while (!m_order.empty()) {
            V v = m_order.front().second;
            m_index.erase(m_order.front().first);
            m_order.pop_front();
            drop(v);
        }
    }

    bool contains(const K& key) const { return m_index.count(key) != 0; }
    std::size_t size() const { return m_order.size(); }
    std::size_t capacity() const { return m_capacity; }
    // Keys from the most to the least recently used.
    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(m_order.size());
        for (const auto& e : m_order) out.push_back(e.first);
        return out;
    }

private:
    void drop(V v) {
        if (m_listener != nullptr) m_listener->onCacheRemove(v);
        else delete v;
    }

    using Order = std::list<std::pair<K, V>>;
    std::size_t m_capacity;
    CacheListener<V>* m_listener;
    Order m_order;  // front: most recently used
    std::unordered_map<K, typename Order::iterator> m_index;
};
