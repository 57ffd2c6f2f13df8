// Which vendors have direct mode on. Starts from the state file, or from the configuration when
// nothing is stored; every change is saved. With rebootRequired a change is saved but only takes
// effect in the next process, as after a reboot.
#pragma once

#include "sim/state/StateFile.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class DirectModeSetting {
  public:
    using Report = std::function<void(const std::string& line)>;

    // A state file that exists but cannot be used is reported once through `report` and ignored.
    DirectModeSetting(StateFile file, std::vector<uint32_t> fresh, bool rebootRequired, const Report& report);

    enum class Change { Applied, AfterReboot, NotSaved };
    // `problem` receives why a change could not be saved (nothing changes then).
    Change Set(uint32_t vendorId, bool enabled, std::string& problem);
    bool IsEnabled(uint32_t vendorId) const;

  private:
    mutable std::mutex m_mutex;
    StateFile m_file;
    bool m_rebootRequired;
    std::vector<uint32_t> m_effective;  // what this process sees
    std::vector<uint32_t> m_persisted;  // what the next process will see
};

}  // namespace sim
