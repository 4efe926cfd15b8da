// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace tessarom {

// Pictures laid over the start of a buffer without being copied into it. Each layer is a
// picture's data, kept in its own storage, over the buffer's [from, end); what the buffer
// holds logically is, at each position, the newest layer that covers it, else the buffer
// itself. A picture that covers all of an older one hides it, and the older one is never
// copied: a build pass that nobody watches copies only what is left visible at its end.
template <typename T> class LayerStack
{
public:
    LayerStack() { m_layers.reserve(kMaxLayers + 1); } // no allocation in a pass
    bool empty() const { return m_layers.empty(); }

    // data[0, end) lies over the buffer's [0, end), newer than everything else. `storage`
    // keeps data alive until the layer is copied or hidden. When more would be held than a
    // few, the oldest layer is copied into `buffer`: returns the end of the part written, 0
    // for none.
    std::size_t push(std::shared_ptr<const void> storage, const T* data, std::size_t end, T* buffer)
    {
        if (end == 0)
            return 0;
        while (!m_layers.empty() && m_layers.back().end <= end)
            m_layers.pop_back();
        m_layers.push_back({std::move(storage), data, end, 0});
        if (m_layers.size() <= kMaxLayers)
            return 0;
        const std::size_t written = copyVisible(0, buffer);
        m_layers.erase(m_layers.begin());
        return written;
    }

    // The buffer's [0, n) was just written, so it is newer there than every layer.
    void coverBelow(std::size_t n)
    {
        while (!m_layers.empty() && m_layers.back().end <= n)
            m_layers.pop_back();
        for (Layer& layer : m_layers)
            layer.from = std::max(layer.from, n);
    }

    // Calls fn(source, position, count) for consecutive pieces of the logical [from, to):
    // source holds the elements at [position, position + count).
    template <typename Fn>
    void forEachPiece(std::size_t from, std::size_t to, const T* buffer, Fn fn) const
    {
        std::size_t pos = from;
        for (std::size_t k = m_layers.size(); k-- > 0 && pos < to;) {
            const Range r = visible(k);
            if (r.end <= pos)
                continue;
            const std::size_t start = std::max(r.start, pos);
            if (start >= to)
                break;
            if (pos < start) {
                fn(buffer + pos, pos, start - pos);
                pos = start;
            }
            const std::size_t stop = std::min(r.end, to);
            fn(m_layers[k].data + pos, pos, stop - pos);
            pos = stop;
        }
        if (pos < to)
            fn(buffer + pos, pos, to - pos);
    }

    // Copies what every layer shows into the buffer and drops them all. Returns the end of
    // the part written, 0 for none.
    std::size_t settle(T* buffer)
    {
        std::size_t written = 0;
        for (std::size_t k = 0; k < m_layers.size(); ++k)
            written = std::max(written, copyVisible(k, buffer));
        m_layers.clear();
        return written;
    }

private:
    struct Layer
    {
        std::shared_ptr<const void> storage;
        const T* data = nullptr;
        std::size_t end = 0;
        std::size_t from = 0;
    };
    struct Range
    {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    // Layers are held oldest first, their ends falling (a newer layer that reached as far
    // would hide an older one wholly) and their starts not rising (a cover reaches every
    // layer older than it).
    static constexpr std::size_t kMaxLayers = 8;

    // The part of layer k no newer layer and no newer write of the buffer covers.
    Range visible(std::size_t k) const
    {
        const Layer& layer = m_layers[k];
        const std::size_t newer = k + 1 < m_layers.size() ? m_layers[k + 1].end : 0;
        return {std::min(std::max(layer.from, newer), layer.end), layer.end};
    }

    std::size_t copyVisible(std::size_t k, T* buffer) const
    {
        const Range r = visible(k);
        if (r.start >= r.end)
            return 0;
        std::memcpy(buffer + r.start, m_layers[k].data + r.start, (r.end - r.start) * sizeof(T));
        return r.end;
    }

    std::vector<Layer> m_layers;
};

} // namespace tessarom
