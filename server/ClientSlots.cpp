#include "server/ClientSlots.h"

#include <utility>

ClientSlots::Slot::Slot(Slot&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_address(std::move(other.m_address))
{
}

ClientSlots::Slot& ClientSlots::Slot::operator=(Slot&& other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_address = std::move(other.m_address);
    }
    return *this;
}

ClientSlots::Slot::~Slot()
{
    release();
}

void ClientSlots::Slot::release()
{
    if (m_owner)
        std::exchange(m_owner, nullptr)->give(m_address);
}

ClientSlots::Slot ClientSlots::take(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    std::size_t& held = m_held[address];
    if (held >= m_perAddress) {
        if (held == 0)
            m_held.erase(address);
        return Slot();
    }
    ++held;
    return Slot(this, address);
}

std::size_t ClientSlots::heldBy(const std::string& address) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_held.find(address);
    return found == m_held.end() ? 0 : found->second;
}

void ClientSlots::give(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_held.find(address);
    if (found != m_held.end() && --found->second == 0)
        m_held.erase(found);
}
