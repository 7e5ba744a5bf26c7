#pragma once

// Saves and window snapshots shared by the open, save and inventory tests. Offsets are
// written out here on purpose, so the tests check the program's layout table rather than
// reuse it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "form/editor_form.h"
#include "support.h"

// Item byte offsets, [category][slot], as the game stores them.
inline const std::vector<std::vector<size_t>> kItemOffsets = {{416, 417, 418, 419, 420},
                                                              {421, 422},
                                                              {423, 424, 425, 426},
                                                              {427, 428, 429, 430},
                                                              {445, 446, 447},
                                                              {448, 449, 450, 451},
                                                              {415, 444}};

// A save whose fields all lie in range (heroine k = 19k + 7, March 5 stored as 1505, weekday
// byte 3 with 0x07 after it, 13:45, money 1234, name "Rin", item [c][s] = (5c + s) mod 16).
// Every other byte carries a pattern, so a stray write shows.
inline SaveBuilder InRangeSave(size_t size = 8192) {
  SaveBuilder save(size);
  for (size_t i = 0; i < size; ++i) save.Byte(i, static_cast<uint8_t>((i * 37 + 11) & 0xFF));
  for (size_t k = 0; k < 13; ++k) save.Word(4680 + 2 * k, static_cast<uint16_t>(19 * k + 7));
  save.Word(4242, 1505).Byte(4236, 3).Byte(4237, 0x07).Word(4266, 1345).Word(4252, 1234);
  save.Text(8160, std::string_view("Rin\0", 4));
  for (size_t c = 0; c < kItemOffsets.size(); ++c) {
    for (size_t s = 0; s < kItemOffsets[c].size(); ++s) {
      save.Byte(kItemOffsets[c][s], static_cast<uint8_t>((5 * c + s) % 16));
    }
  }
  return save;
}

// Everything a failed or refused command must leave as it was.
struct WindowState {
  std::vector<std::string> texts;
  std::vector<int> positions;
  std::vector<bool> visible;
  std::vector<std::string> itemLabels;
  std::vector<bool> buttonsDown;
  std::string name, caption, weekdayLabel, saveFolder, saveFileName;
  bool saveAsEnabled = false, saveLoaded = false, itemRowsLive = false;
  int currentCategory = 0, weekday = 0;
  std::vector<uint8_t> image;
  uint32_t imageSize = 0;
  const TControl* focus = nullptr;

  bool operator==(const WindowState&) const = default;
};

inline WindowState StateOf(EditorForm& form) {
  WindowState state;
  for (const FieldPair* pair : form.FieldPairs()) {
    state.texts.push_back(pair->Edit.Text());
    state.visible.push_back(pair->Edit.Visible());
  }
  for (const FieldPair* pair : form.FieldPairs()) {
    state.positions.push_back(pair->Spin.Position());
    state.visible.push_back(pair->Spin.Visible());
  }
  for (const TLabel& label : form.ItemLabels) state.itemLabels.push_back(label.Caption());
  for (const TSpeedButton& button : form.CategoryButtons)
    state.buttonsDown.push_back(button.Down());
  state.name = form.NameEdit.Text();
  state.caption = form.Caption();
  state.weekdayLabel = form.WeekdayLabel.Caption();
  state.saveFolder = form.SaveFolder;
  state.saveFileName = form.SaveFileName;
  state.saveAsEnabled = form.SaveAsCommand.Enabled();
  state.saveLoaded = form.SaveLoaded;
  state.itemRowsLive = form.ItemRowsLive;
  state.currentCategory = form.CurrentCategory;
  state.weekday = form.WeekdayValue;
  state.image = form.Image.Bytes();
  state.imageSize = form.Image.Size();
  state.focus = form.ActiveControl();
  return state;
}

// The offsets at which two byte strings differ (the longer one's tail counts as different).
inline std::vector<size_t> Differences(const std::vector<uint8_t>& a,
                                       const std::vector<uint8_t>& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) at.push_back(i);
  }
  return at;
}

inline uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}
