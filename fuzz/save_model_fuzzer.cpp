// The save model alone, with no window and no file: a save's field bytes from the input (the
// rest of the save a fixed pattern, of any length past the fields), its values shown in field
// pairs as File > Open shows them, texts typed into the boxes and settled by each field's own
// rule (clamp, hundreds, wrap within the sentinels), then written back through the field table's
// accessors as Save As writes them. Every byte outside the fields stays as it was, and the
// written image reads back the values written and the name as typed, cut between characters.
// The input holds the fields alone, so that every mutation lands on one and a run costs
// microseconds: tens of thousands of inputs a second, where the whole window's fuzzer
// (open_save_fuzzer) manages a few hundred.
//
// Input: one byte per field byte (FieldOffsets() order), one byte for the length past the
// fields, then the typing, read from the end: the number of texts, and for each its field, its
// length and its bytes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asan_options.h"
#include "fields/field_rules.h"
#include "fields/field_table.h"
#include "fuzz_support.h"
#include "resources/layout.h"
#include "resources/tables.h"
#include "save_fields.h"
#include "savefile/save_image.h"
#include "savefile/save_layout.h"

namespace {

using fuzz::Check;

const ControlLayout& LayoutOf(std::string_view name) {
  const auto controls = MainWindowControls();
  const auto found = std::find_if(controls.begin(), controls.end(),
                                  [&](const ControlLayout& row) { return row.name == name; });
  if (found == controls.end()) fuzz::Fail("a control of the field table is not in the layout");
  return *found;
}

// A box and its spinner as the window makes them from the layout, with no form. What the box's
// change event does in the window, Type does here: the field's rule, run again for as long as
// its write-back changes the text (the window's event runs nested until the text settles). The
// calendar's ties between pairs (the day following the month, the weekday the date) are the
// form's, not the model's.
struct Pair {
  explicit Pair(const FieldRow& row) : rule(row.rule) {
    const ControlLayout& spinner = LayoutOf(row.spinner);
    spin.SetMin(static_cast<int16_t>(spinner.min));
    spin.SetMax(static_cast<int16_t>(spinner.max));
    edit.SetMaxLength(LayoutOf(row.box).maxLength);
  }

  void Show(int value) { ShowStored(rule, edit, spin, value); }

  void Type(const AnsiString& text) {
    edit.SetText(text);
    for (AnsiString before; before != edit.Text();) {
      before = edit.Text();
      switch (rule) {
        case FieldRule::Clamp:
          StoreClamped(edit, spin);
          break;
        case FieldRule::Hundreds:
          StoreHundreds(edit, spin);
          break;
        case FieldRule::Month:
        case FieldRule::Day:
        case FieldRule::Wrap:
          StoreWithinSentinels(edit, spin);
          break;
        case FieldRule::Text:
          break;
      }
    }
  }

  FieldRule rule;
  TMaskEdit edit{nullptr, "edit"};
  TUpDown spin{nullptr, "spin"};
};

struct Slot {
  int category, slot;
};

struct Model {
  Model() : offsets(fuzz::FieldOffsets()) {
    for (const FieldRow& row : kFieldTable) {
      if (row.save.read) {
        pairs.push_back(std::make_unique<Pair>(row));
        rows.push_back(&row);
        heroines.push_back(row.key.starts_with("heroine"));
      } else if (row.save.readText) {
        nameRow = &row;
        nameMaxLength = LayoutOf(row.box).maxLength;
      } else if (row.itemRow == 1) {
        itemPair = std::make_unique<Pair>(row);
      }
    }
    Check(nameRow != nullptr && itemPair != nullptr, "the table has the name and the item rows");
    for (size_t c = 0; c < kCategoryCount; ++c) {
      for (int s = 0; s < ItemCounts[c]; ++s) slots.push_back({static_cast<int>(c), s});
    }
    itemCounts.resize(slots.size());
    itemTyped.resize(slots.size());
    // Every byte the fields leave alone carries a pattern, so that a stray write shows.
    pattern.resize(kSaveLayout.minimumSize + 255);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 37 + 11);
    // The runs of bytes below the end of the fields that Save As never writes.
    const std::vector<bool> written = fuzz::WrittenBytes(kSaveLayout.minimumSize);
    for (size_t at = 0; at < written.size();) {
      const auto from = written.begin() + static_cast<std::ptrdiff_t>(at);
      const size_t end =
          static_cast<size_t>(std::find(from, written.end(), true) - written.begin());
      if (end > at) kept.push_back({at, end - at});
      at = static_cast<size_t>(
          std::find(written.begin() + static_cast<std::ptrdiff_t>(end), written.end(), false) -
          written.begin());
    }
  }

  // What File > Open puts into the controls. The item rows show a category only once its
  // button is pressed; here a slot is shown when something is typed into it.
  void Open(const SaveImage& image) {
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i]->Show(rows[i]->save.read(image));
    name = nameRow->save.readText(image);
    std::fill(itemTyped.begin(), itemTyped.end(), false);
  }

  // A text typed into the box of field `target`: a pair of the table, the name, an item slot.
  void Type(const SaveImage& image, size_t target, const AnsiString& text) {
    if (target < pairs.size()) {
      pairs[target]->Type(text);
    } else if (target == pairs.size()) {
      // The box takes what fits; the program's own writes are not cut (Save As cuts them).
      if (static_cast<int>(text.size()) <= nameMaxLength) name = text;
    } else {
      const size_t slot = target - pairs.size() - 1;
      // The row shows the slot's count as its category's button would, then takes the text.
      itemPair->Show(itemTyped[slot] ? itemCounts[slot]
                                     : image.ItemCount(slots[slot].category, slots[slot].slot));
      itemPair->Type(text);
      itemCounts[slot] = itemPair->spin.Position();
      itemTyped[slot] = true;
    }
  }

  size_t Targets() const { return pairs.size() + 1 + slots.size(); }

  // What Save As writes into the image, the weekday as the save had it; of the items, those of
  // the rows shown (a category never shown keeps its bytes as read).
  void Save(SaveImage& image) const {
    for (size_t i = 0; i < pairs.size(); ++i) {
      rows[i]->save.write(image, pairs[i]->spin.Position());
    }
    image.SetWeekday(image.Weekday());
    nameRow->save.writeText(image, name);
    for (size_t i = 0; i < slots.size(); ++i) {
      if (itemTyped[i]) image.SetItemCount(slots[i].category, slots[i].slot, itemCounts[i]);
    }
  }

  const std::vector<uint32_t> offsets;
  std::vector<std::unique_ptr<Pair>> pairs;  // controls stay where they are made
  std::vector<const FieldRow*> rows;
  std::vector<bool> heroines;  // which of the rows: a heroine's value is written as one byte
  const FieldRow* nameRow = nullptr;
  int nameMaxLength = 0;
  std::unique_ptr<Pair> itemPair;
  std::vector<Slot> slots;
  std::vector<uint8_t> pattern;
  struct Span {
    size_t offset, size;
  };
  std::vector<Span> kept;  // below the end of the fields, what Save As never writes

  AnsiString name;
  std::vector<int> itemCounts;
  std::vector<bool> itemTyped;
  std::vector<uint8_t> before;  // the save as opened; kept between inputs to spare allocations
};

// Reads the input's end backwards, one byte at a time.
class Trailer {
 public:
  Trailer(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Take(size_t below) { return size_ == 0 ? 0 : data_[--size_] % below; }
  AnsiString TakeText(size_t length) {
    length = std::min(length, size_);
    size_ -= length;
    return AnsiString(reinterpret_cast<const char*>(data_ + size_), length);
  }
  size_t Left() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

void Run(Model& model, const uint8_t* data, size_t size) {
  // The save: the pattern, its field bytes from the input, as long as the input says.
  const size_t fields = model.offsets.size();
  const size_t length = kSaveLayout.minimumSize + (size > fields ? data[fields] : 0);
  model.before.assign(model.pattern.begin(), model.pattern.begin() + length);
  for (size_t i = 0; i < fields && i < size; ++i) model.before[model.offsets[i]] = data[i];

  struct Typing {
    size_t target;
    AnsiString text;
  };
  std::array<Typing, 8> typing;
  Trailer trailer(data + std::min(size, fields + 1), size - std::min(size, fields + 1));
  const size_t typed = trailer.Take(typing.size() + 1);
  for (size_t i = 0; i < typed; ++i) {
    typing[i].target = trailer.Take(model.Targets());
    typing[i].text = trailer.TakeText(trailer.Take(13));
  }

  SaveImage image(model.before);
  const int16_t weekday = image.Weekday();
  model.Open(image);
  for (size_t i = 0; i < typed; ++i) model.Type(image, typing[i].target, typing[i].text);
  model.Save(image);
  const std::vector<uint8_t>& out = image.Bytes();

  Check(out.size() == length, "the image keeps its size");
  for (const Model::Span& span : model.kept) {
    Check(std::memcmp(out.data() + span.offset, model.before.data() + span.offset, span.size) == 0,
          "a byte outside the fields is kept");
  }
  const size_t end = kSaveLayout.minimumSize;
  Check(std::memcmp(out.data() + end, model.before.data() + end, length - end) == 0,
        "the bytes after the fields are kept");

  // The written image reads back what was written.
  for (size_t i = 0; i < model.pairs.size(); ++i) {
    const int value = model.pairs[i]->spin.Position();
    const FieldRow& row = *model.rows[i];
    const int read = row.save.read(image);
    if (model.heroines[i]) {
      // A heroine goes back as her low byte; the high byte stays as the save had it.
      Check((read & 0xFF) == value, "a heroine reads back as written");
      Check((read >> 8) == model.before[row.save.bytes.offset + 1],
            "a heroine's high byte is kept");
    } else {
      Check(read == value, "a value reads back as written");
    }
  }
  for (size_t i = 0; i < model.slots.size(); ++i) {
    const Slot& slot = model.slots[i];
    const uint32_t at =
        kSaveLayout.items[static_cast<size_t>(slot.category)][static_cast<size_t>(slot.slot)]
            .offset;
    Check(model.itemTyped[i] ? image.ItemCount(slot.category, slot.slot) == model.itemCounts[i]
                             : out[at] == model.before[at],
          "an item count reads back as written, or as it was when never shown");
  }
  // The name up to its NUL: whole when it fits, else cut before the last character that would
  // not, which costs one byte at most.
  const std::string_view text(model.name.data(),
                              std::min(model.name.find('\0'), model.name.size()));
  const AnsiString name = image.Name();
  Check(text.starts_with(name), "the name reads back as the start of the text written");
  Check(name.size() == std::min<size_t>(text.size(), kSaveLayout.name.width) ||
            (text.size() > kSaveLayout.name.width && name.size() == kSaveLayout.name.width - 1),
        "the name loses no more than a character that does not fit");
  Check(image.Weekday() == weekday, "the weekday is the save's own");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Model* model = new Model;  // lives until libFuzzer exits
  Run(*model, data, size);
  return 0;
}
