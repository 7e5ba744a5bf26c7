// The field table against the window it describes: every row names controls the window has,
// every box and spinner of the window is a row's, and every accessor reads back what it writes
// and touches no byte outside its field.

#include "fields/field_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "save_helpers.h"
#include "support.h"

namespace {

using FieldTable = FormTest;

TEST_F(FieldTable, EveryRowNamesTheControlsTheFormMadeForIt) {
  std::set<std::string> keys;
  for (const FieldRow& row : kFieldTable) {
    SCOPED_TRACE(std::string(row.key));
    EXPECT_TRUE(keys.insert(std::string(row.key)).second) << "a key used twice";
    const FieldControls controls = FindFieldControls(*form, row);
    ASSERT_NE(controls.box, nullptr);
    ASSERT_NE(controls.label, nullptr);
    EXPECT_EQ(controls.box, &form->BoxOf(row));
    EXPECT_EQ(controls.label, &form->LabelOf(row));
    EXPECT_EQ(controls.heading != nullptr, !row.heading.empty());
    FieldPair* pair = form->PairOf(row);
    ASSERT_EQ(pair != nullptr, IsPair(row));
    if (pair) {
      EXPECT_EQ(controls.spinner, &pair->Spin);
      EXPECT_EQ(pair->Rule, row.rule);
    }
  }
}

TEST_F(FieldTable, EveryBoxAndSpinnerOfTheWindowIsOneRowsOwn) {
  std::vector<const TControl*> ofRows;
  for (const FieldRow& row : kFieldTable) {
    const FieldControls controls = FindFieldControls(*form, row);
    ofRows.push_back(controls.box);
    if (controls.spinner) ofRows.push_back(controls.spinner);
  }
  for (const TControl* control : form->Controls()) {
    if (!dynamic_cast<const TMaskEdit*>(control) && !dynamic_cast<const TUpDown*>(control)) {
      continue;
    }
    EXPECT_EQ(std::count(ofRows.begin(), ofRows.end(), control), 1) << control->Name();
  }
}

TEST_F(FieldTable, TheItemRowsAloneHaveNoPlaceInTheSave) {
  for (const FieldRow& row : kFieldTable) {
    SCOPED_TRACE(std::string(row.key));
    const bool number = row.save.read && row.save.write;
    const bool text = row.save.readText && row.save.writeText;
    EXPECT_EQ(row.itemRow == 0, number || text);
    EXPECT_EQ(text, row.rule == FieldRule::Text);
  }
}

TEST_F(FieldTable, EachAccessorReadsBackWhatItWroteAndWritesOnlyItsField) {
  const std::vector<uint8_t> before = InRangeSave().Bytes();
  for (const FieldRow& row : kFieldTable) {
    if (row.itemRow > 0) continue;
    SCOPED_TRACE(std::string(row.key));
    SaveImage image(before);
    if (row.save.writeText) {
      row.save.writeText(image, "Yuki");
      EXPECT_EQ(row.save.readText(image), "Yuki");
    } else {
      // A value inside the spinner's valid range, whatever its sentinels.
      const TUpDown& spinner = form->PairOf(row)->Spin;
      const int value = (spinner.Min() + spinner.Max()) / 2 + 1;
      row.save.write(image, value);
      EXPECT_EQ(row.save.read(image), value);
    }
    for (size_t at = 0; at < before.size(); ++at) {
      if (at < row.save.bytes.offset || at >= row.save.bytes.End()) {
        EXPECT_EQ(image.Bytes()[at], before[at]) << "byte " << at;
      }
    }
  }
}

}  // namespace
