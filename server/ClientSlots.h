#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// Counts the connections each client address holds, so that one address
// never takes every connection the service has: beyond its share it is
// turned away while everyone else still gets in.
class ClientSlots {
public:
    explicit ClientSlots(std::size_t perAddress) : m_perAddress(perAddress) {}
    ClientSlots(const ClientSlots&) = delete;
    ClientSlots& operator=(const ClientSlots&) = delete;

    // One connection's place, given back when the slot goes.
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        ~Slot();
        bool isHeld() const { return m_owner != nullptr; }

    private:
        friend class ClientSlots;
        Slot(ClientSlots* owner, std::string address)
            : m_owner(owner), m_address(std::move(address))
        {
        }
        void release();

        ClientSlots* m_owner = nullptr;
        std::string m_address;
    };

    // A slot for the address; an empty one when it holds its share already.
    Slot take(const std::string& address);
    std::size_t heldBy(const std::string& address) const;

private:
    void give(const std::string& address);

    std::size_t m_perAddress;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::size_t> m_held;
};
