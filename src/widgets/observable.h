#pragma once

// The root of the old library's classes, and the one setter path of everything a view shows:
// a property is held to its range, left alone when the value is the same, and otherwise
// stored, and then the views are told to look again.

#include <algorithm>

#include "widgets/signal.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

// What a view watches: controls, menu items and the form.
class Observable : public TObject {
 public:
  // Something a view shows has changed: look again.
  Signal<> StateChanged;

 protected:
  // Nothing when unchanged, else store and tell the views; true when it changed.
  template <typename T>
  bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    StateChanged();
    return true;
  }
  // The same, with `value` held at the nearer end of low..high first (high below low counts
  // as low).
  template <typename T, typename V>
  bool AssignWithin(T& field, V value, T low, T high) {
    return Assign(field, static_cast<T>(std::clamp<V>(value, low, std::max(low, high))));
  }
};
