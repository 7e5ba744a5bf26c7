#pragma once

// Events with any number of observers. Connect gives back a Connection; the observer stays
// connected exactly as long as both the Connection and the Signal live, so neither side has to
// remember to unhook the other.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Ends its observer's connection when destroyed (or on Disconnect). Move-only.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<bool> live) : live_(std::move(live)) {}
  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      live_ = std::move(other.live_);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (const std::shared_ptr<bool> live = live_.lock()) *live = false;
    live_.reset();
  }
  bool Connected() const {
    const std::shared_ptr<bool> live = live_.lock();
    return live && *live;
  }

 private:
  std::weak_ptr<bool> live_;
};

template <typename... Args>
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Observers are called in the order they connected.
  [[nodiscard]] Connection Connect(std::function<void(Args...)> observer) {
    std::erase_if(slots_, [](const Slot& slot) { return !*slot.live; });
    auto live = std::make_shared<bool>(true);
    Connection connection{live};
    slots_.push_back(
        {std::move(live), std::make_shared<std::function<void(Args...)>>(std::move(observer))});
    return connection;
  }

  bool HasObservers() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return *slot.live; });
  }

  // Calls every observer connected when the call starts and still connected when its turn
  // comes; one connected meanwhile waits for the next call. Safe if an observer destroys the
  // Signal itself: the remaining observers are then not called.
  void operator()(Args... args) const {
    if (slots_.empty()) return;
    const std::vector<Slot> calling = slots_;
    const std::weak_ptr<bool> alive = alive_;
    for (const Slot& slot : calling) {
      if (alive.expired()) return;
      if (*slot.live) (*slot.observer)(args...);
    }
  }

 private:
  struct Slot {
    std::shared_ptr<bool> live;
    std::shared_ptr<std::function<void(Args...)>> observer;
  };
  std::vector<Slot> slots_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
