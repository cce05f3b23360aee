#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "ui/Clock.h"

namespace q318::ui {

// Returns at once and remembers what was asked for.
class FakeClock : public Clock {
public:
    void Sleep(int ms) override;
    std::vector<int> Sleeps() const;
    std::int64_t TotalMs() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<int> sleeps_;
};

}  // namespace q318::ui
