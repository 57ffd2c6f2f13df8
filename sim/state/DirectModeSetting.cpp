/*
 * Keeps two vendor lists under one mutex: the one IsEnabled answers from and the one last saved.
 * Set has StateFile apply the change to the stored list, then copies the result to the effective
 * list unless a reboot is required.
 */
#include "sim/state/DirectModeSetting.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

bool Contains(const std::vector<uint32_t>& vendors, uint32_t vendorId) {
    return std::find(vendors.begin(), vendors.end(), vendorId) != vendors.end();
}

}  // namespace

DirectModeSetting::DirectModeSetting(StateFile file, std::vector<uint32_t> fresh, bool rebootRequired,
                                     const Report& report)
    : m_file(std::move(file)), m_rebootRequired(rebootRequired), m_effective(std::move(fresh)) {
    try {
        // Without a stored list, the configured one stays in effect.
        if (auto stored = m_file.Load()) {
            m_effective = std::move(*stored);
        }
    } catch (const std::runtime_error& error) {
        report("zvapi-sim: " + m_file.path() + ": state file ignored (" + error.what() +
               "); starting from the configured direct-mode setting");
    }
    m_persisted = m_effective;
}

DirectModeSetting::Change DirectModeSetting::Set(uint32_t vendorId, bool enabled, std::string& problem) {
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> next;
    auto change = [&](std::vector<uint32_t>& vendors) {
        // Enabling a vendor already listed adds no duplicate, while disabling removes every copy,
        // since a list read from the file may hold repeats.
        if (enabled && !Contains(vendors, vendorId)) {
            vendors.push_back(vendorId);
        } else if (!enabled) {
            vendors.erase(std::remove(vendors.begin(), vendors.end(), vendorId), vendors.end());
        }
    };
    // Starts from what is stored now, which another process may have changed since this one read it.
    if (auto failed = m_file.Update(m_persisted, change, next)) {
        problem = *failed;
        return Change::NotSaved;
    }
    // Reached after a successful update, so a failure leaves both lists as they were. With no
    // state file, m_persisted is what carries earlier changes into the next update.
    m_persisted = std::move(next);
    if (m_rebootRequired) {
        return Change::AfterReboot;
    }
    m_effective = m_persisted;
    return Change::Applied;
}

bool DirectModeSetting::IsEnabled(uint32_t vendorId) const {
    std::lock_guard lock(m_mutex);
    return Contains(m_effective, vendorId);
}

}  // namespace sim
