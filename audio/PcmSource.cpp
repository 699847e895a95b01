// PCM samples held in memory.
#include "audio/PcmSource.h"

#include <algorithm>
#include <cstring>

CPcmBlockSource::CPcmBlockSource(PcmFormat format, std::vector<std::uint8_t> samples)
    : m_format(format), m_samples(std::move(samples))
{
}

long CPcmBlockSource::read(std::uint8_t* out, std::size_t bytes)
{
    // m_position never passes the size, so this cannot wrap.
    const std::size_t left = m_samples.size() - m_position;
    std::size_t count = std::min(bytes, left);
    if (m_format.blockAlign > 1)
        count -= count % m_format.blockAlign;
    // A tail shorter than one frame also ends the source: with a blockAlign of 4, 10 bytes give 8,
    // then kEnd.
    if (count == 0)
        return kEnd;
    std::memcpy(out, m_samples.data() + m_position, count);
    m_position += count;
    return static_cast<long>(count);
}

bool CPcmBlockSource::rewind()
{
    m_position = 0;
    return true;
}
