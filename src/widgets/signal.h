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
  ~Signal() {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

  // Observers are called in the order they connected.
  [[nodiscard]] Connection Connect(std::function<void(Args...)> observer) {
    if (emitting_ == 0) {
      std::erase_if(slots_, [](const Slot& slot) { return !*slot.live; });
    }
    auto live = std::make_shared<bool>(true);
    Connection connection{live};
    slots_.push_back(
        {std::move(live), std::make_shared<std::function<void(Args...)>>(std::move(observer))});
    return connection;
  }

  // The member function `method` of `object`, which the connection must not outlive.
  template <typename T>
  [[nodiscard]] Connection Connect(void (T::*method)(Args...), T* object) {
    return Connect([object, method](Args... args) { (object->*method)(args...); });
  }

  bool HasObservers() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return *slot.live; });
  }

  // Calls every observer connected when the call starts and still connected when its turn
  // comes; one connected meanwhile waits for the next call. Safe if an observer destroys the
  // Signal itself: the remaining observers are then not called. Nothing is allocated: events
  // are raised on every keystroke and every field a save fills.
  void operator()(Args... args) {
    if (slots_.empty()) return;
    bool destroyed = false;
    Emission emission(*this, destroyed);
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
      if (!*slots_[i].live) continue;
      // Held for the call: the observer may end the Signal and with it the slot.
      const std::shared_ptr<std::function<void(Args...)>> observer = slots_[i].observer;
      (*observer)(args...);
      if (destroyed) return;
    }
  }

 private:
  struct Slot {
    std::shared_ptr<bool> live;
    std::shared_ptr<std::function<void(Args...)>> observer;
  };

  // Marks a call in progress (nested calls included) and tells the caller's flag when the
  // Signal is destroyed under it; undone however the call ends.
  class Emission {
   public:
    Emission(Signal& signal, bool& destroyed)
        : signal_(signal),
          destroyed_(destroyed),
          outer_(std::exchange(signal.destroyed_, &destroyed)) {
      ++signal_.emitting_;
    }
    ~Emission() {
      if (destroyed_) {
        if (outer_ != nullptr) *outer_ = true;  // the calls further out must stop too
        return;
      }
      --signal_.emitting_;
      signal_.destroyed_ = outer_;
    }
    Emission(const Emission&) = delete;
    Emission& operator=(const Emission&) = delete;

   private:
    Signal& signal_;
    bool& destroyed_;
    bool* outer_;
  };

  std::vector<Slot> slots_;
  int emitting_ = 0;
  bool* destroyed_ = nullptr;
};
