#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fields/field_rules.h"
#include "services/cp932.h"
#include "support.h"

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

using FieldPairsTest = FormTest;

TEST_F(FieldPairsTest, ClampTextFollowsAtolThenHoldsTheRange) {
  struct Case {
    std::string text;
    int32_t low, high, expected;
  };
  const std::vector<Case> cases = {
      // Empty gives 0 and is not clamped.
      {"", 1, 12, 0},
      {"", -5, -1, 0},
      // The six C spaces may lead; nothing else counts as space.
      {" \t\n\v\f\r42", kIntMin, kIntMax, 42},
      {"\x08"
       "42",
       kIntMin, kIntMax, 0},
      {"\xA0"
       "42",
       kIntMin, kIntMax, 0},
      {Sjis("　42"), kIntMin, kIntMax, 0},
      {"42 ", kIntMin, kIntMax, 42},
      // One optional sign, right before the digits.
      {"+42", kIntMin, kIntMax, 42},
      {"-42", kIntMin, kIntMax, -42},
      {"  -42", kIntMin, kIntMax, -42},
      {"+-42", kIntMin, kIntMax, 0},
      {"--42", kIntMin, kIntMax, 0},
      {"- 42", kIntMin, kIntMax, 0},
      {"-", kIntMin, kIntMax, 0},
      // Digits up to the first other byte.
      {"007", kIntMin, kIntMax, 7},
      {"12abc", kIntMin, kIntMax, 12},
      {"1 2", kIntMin, kIntMax, 1},
      {"0x1F", kIntMin, kIntMax, 0},
      {"abc", kIntMin, kIntMax, 0},
      {Sjis("１２"), kIntMin, kIntMax, 0},
      // 32-bit multiply-add wraps like the old int did.
      {"2147483647", kIntMin, kIntMax, kIntMax},
      {"2147483648", kIntMin, kIntMax, kIntMin},
      {"-2147483648", kIntMin, kIntMax, kIntMin},
      {"4294967296", kIntMin, kIntMax, 0},
      {"4294967551", 0, 255, 255},
      {"4294967297", 0, 255, 1},
      {"-4294967295", kIntMin, kIntMax, 1},
      {"12345678901", kIntMin, kIntMax, -539222987},
      {"99999999999999999999", kIntMin, kIntMax, 1661992959},
      {"999999999", 0, 255, 255},
      {"12345678901", 0, 255, 0},
      // High is tested before low.
      {"300", 0, 255, 255},
      {"-3", 0, 255, 0},
      {"5", 10, 3, 3},
      {"1", 10, 3, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampText(c.text, c.low, c.high), c.expected)
        << "text \"" << c.text << "\" in " << c.low << ".." << c.high;
  }
}

struct Typed {
  int pair;
  std::string text;
  std::string box;
  int position;
};

TEST_F(FieldPairsTest, TypedTextIsClampedAndRewritten) {
  const std::vector<Typed> cases = {
      {1, "300", "255", 255}, {7, "300", "255", 255},   {13, "300", "255", 255},
      {1, "12abc", "12", 12}, {2, "abc", "0", 0},       {3, "-", "0", 0},
      {4, "-5", "0", 0},      {5, "007", "7", 7},       {6, "+7", "7", 7},
      {8, " 7", "7", 7},      {9, "255", "255", 255},   {13, "123456789", "255", 255},
      {19, "20", "15", 15},   {23, "20", "15", 15},     {21, "9", "9", 9},
      {18, "250", "200", 2},  {18, "99", "0", 0},       {18, "999999", "999900", 9999},
      {18, "-500", "0", 0},   {18, "1234", "1200", 12}, {16, "24", "23", 23},
      {17, "57", "55", 55},   {17, "-1", "0", 0},       {14, "13", "12", 12},
      {14, "0", "1", 1},      {14, "00", "1", 1},       {15, "32", "31", 31},
  };
  for (const Typed& c : cases) {
    TMaskEdit& edit = form->FieldPairs()[static_cast<size_t>(c.pair - 1)]->Edit;
    const TUpDown& spinner = form->FieldPairs()[static_cast<size_t>(c.pair - 1)]->Spin;
    edit.UserSetText(c.text);
    EXPECT_EQ(edit.Text(), c.box) << "pair " << c.pair << " typed \"" << c.text << "\"";
    EXPECT_EQ(spinner.Position(), c.position) << "pair " << c.pair << " typed \"" << c.text << "\"";
  }
}

TEST_F(FieldPairsTest, LeadingZerosAndSignsAreRewrittenEvenWhenTheValueStays) {
  for (const char* typed : {"007", "+7", " 7"}) {
    form->HeroineFields[3].Edit.UserSetText("7");
    form->HeroineFields[3].Edit.UserSetText(typed);
    EXPECT_EQ(form->HeroineFields[3].Edit.Text(), "7") << typed;
    EXPECT_EQ(form->HeroineFields[3].Spin.Position(), 7) << typed;
  }
}

TEST_F(FieldPairsTest, ClearingABoxLeavesTheBottomOfItsTypedRange) {
  for (int pair = 1; pair <= 23; ++pair) {
    TMaskEdit& edit = form->FieldPairs()[static_cast<size_t>(pair - 1)]->Edit;
    const TUpDown& spinner = form->FieldPairs()[static_cast<size_t>(pair - 1)]->Spin;
    edit.UserSetText(pair == 18 ? "500" : "5");
    ASSERT_NE(spinner.Position(), 0) << pair;
    edit.UserSetText("");
    const bool calendar = pair == 14 || pair == 15;
    EXPECT_EQ(edit.Text(), calendar ? "1" : "0") << "pair " << pair;
    EXPECT_EQ(spinner.Position(), calendar ? 1 : 0) << "pair " << pair;
  }
}

// Counts the runs of a box's change event and how deeply they nest, while it lives, beside the
// field's own rule: a text write tells the views first, then runs the rule, then the watchers.
class ChangeProbe {
 public:
  explicit ChangeProbe(TMaskEdit& edit)
      : entered_(edit.StateChanged.Connect([this] { deepest = std::max(deepest, ++depth_); })),
        left_(edit.OnChange.Connect([this](TObject*) {
          ++runs;
          --depth_;
        })) {}

  int runs = 0;
  int deepest = 0;

 private:
  int depth_ = 0;
  Connection entered_, left_;
};

TEST_F(FieldPairsTest, TheChangeRuleNestsAtMostThreeDeep) {
  struct Case {
    int pair;
    std::string before, typed;
    int runs, deepest;
  };
  const std::vector<Case> cases = {
      {1, "5", "6", 1, 1},    // already normal: the write-back raises nothing
      {1, "5", "300", 2, 2},  // rewritten once
      {1, "5", "", 2, 2},     // empty -> "0", which is normal for a heroine
      {18, "500", "", 2, 2},  // empty money -> "0"
      {14, "5", "", 3, 3},    // empty month -> "0" -> "1"
      {15, "5", "", 3, 3},    // empty day -> "0" -> "1"
  };
  for (const Case& c : cases) {
    TMaskEdit& edit = form->FieldPairs()[static_cast<size_t>(c.pair - 1)]->Edit;
    edit.UserSetText(c.before);
    ChangeProbe probe(edit);
    edit.UserSetText(c.typed);
    EXPECT_EQ(probe.runs, c.runs) << "pair " << c.pair << " typed \"" << c.typed << "\"";
    EXPECT_EQ(probe.deepest, c.deepest) << "pair " << c.pair << " typed \"" << c.typed << "\"";
  }
}

TEST_F(FieldPairsTest, HeroineTwelveStepsBySevenUpToTheTop) {
  std::vector<int> seen;
  for (int i = 0; i < 40; ++i) {
    form->HeroineFields[11].Spin.UserStep(TUDBtnType::Next);
    seen.push_back(form->HeroineFields[11].Spin.Position());
    EXPECT_EQ(form->HeroineFields[11].Edit.Text(),
              std::to_string(form->HeroineFields[11].Spin.Position()));
  }
  std::vector<int> expected;
  for (int v = 7; v <= 252; v += 7) expected.push_back(v);
  while (expected.size() < seen.size()) expected.push_back(255);
  EXPECT_EQ(seen, expected);

  form->HeroineFields[11].Spin.UserStep(TUDBtnType::Prev);
  EXPECT_EQ(form->HeroineFields[11].Spin.Position(), 248);
  EXPECT_EQ(form->HeroineFields[11].Edit.Text(), "248");
}

TEST_F(FieldPairsTest, UpArrowOnATopHeroineRaisesNothing) {
  form->HeroineFields[0].Edit.UserSetText("255");
  ChangeProbe probe(form->HeroineFields[0].Edit);
  int clicks = 0;
  const Connection watch =
      form->HeroineFields[0].Spin.OnClick.Connect([&clicks](TObject*, TUDBtnType) { ++clicks; });

  form->HeroineFields[0].Spin.UserStep(TUDBtnType::Next);

  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(probe.runs, 0);
  EXPECT_EQ(form->HeroineFields[0].Spin.Position(), 255);
  EXPECT_EQ(form->HeroineFields[0].Edit.Text(), "255");
}

TEST_F(FieldPairsTest, HeroineThirteenTakesNineDigits) {
  EXPECT_TRUE(form->HeroineFields[12].Edit.AcceptsTyped("999999999"));
  EXPECT_FALSE(form->HeroineFields[12].Edit.AcceptsTyped("9999999999"));
  for (const char* typed : {"100000000", "999999999", "255000000", "000000256"}) {
    form->HeroineFields[12].Edit.UserSetText(typed);
    EXPECT_EQ(form->HeroineFields[12].Edit.Text(), "255") << typed;
    EXPECT_EQ(form->HeroineFields[12].Spin.Position(), 255) << typed;
  }
}

TEST_F(FieldPairsTest, MoneySpinnerCountsHundreds) {
  form->Money.Edit.UserSetText("500");
  ASSERT_EQ(form->Money.Spin.Position(), 5);
  form->Money.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Money.Edit.Text(), "600");
  EXPECT_EQ(form->Money.Spin.Position(), 6);
  form->Money.Spin.UserStep(TUDBtnType::Prev);
  form->Money.Spin.UserStep(TUDBtnType::Prev);
  EXPECT_EQ(form->Money.Edit.Text(), "400");

  form->Money.Edit.UserSetText("999900");
  form->Money.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Money.Edit.Text(), "999900");
  EXPECT_EQ(form->Money.Spin.Position(), 9999);
}

TEST_F(FieldPairsTest, TypingADigitIntoZeroMoneyLeavesZero) {
  form->Money.Edit.UserSetText("0");
  for (const char* typed : {"05", "50", "0", "09", "90"}) {
    form->Money.Edit.UserSetText(typed);
    EXPECT_EQ(form->Money.Edit.Text(), "0") << typed;
    EXPECT_EQ(form->Money.Spin.Position(), 0) << typed;
  }
}

TEST_F(FieldPairsTest, TypingANameRunsTheMoneyRule) {
  ASSERT_EQ(form->Money.Edit.Text(), "");
  form->NameEdit.UserSetText(Sjis("ハルカ"));
  EXPECT_EQ(form->Money.Edit.Text(), "0");
  EXPECT_EQ(form->Money.Spin.Position(), 0);

  form->Money.Edit.UserSetText("1200");
  form->NameEdit.UserSetText(Sjis("ミナト"));
  EXPECT_EQ(form->Money.Edit.Text(), "1200");
  EXPECT_EQ(form->Money.Spin.Position(), 12);
  EXPECT_EQ(form->NameEdit.Text(), Sjis("ミナト"));
}

TEST_F(FieldPairsTest, AClickMovesTheFocusToThePairsBox) {
  for (int pair = 1; pair <= 23; ++pair) {
    TMaskEdit& edit = form->FieldPairs()[static_cast<size_t>(pair - 1)]->Edit;
    TUpDown& spinner = form->FieldPairs()[static_cast<size_t>(pair - 1)]->Spin;
    form->NameEdit.SetFocus();
    spinner.UserStep(TUDBtnType::Next);
    EXPECT_EQ(form->ActiveControl(), &edit) << "pair " << pair;
    EXPECT_TRUE(edit.Focused()) << "pair " << pair;
    form->NameEdit.SetFocus();
    spinner.UserStep(TUDBtnType::Prev);
    EXPECT_TRUE(edit.Focused()) << "pair " << pair << " down";
  }
}

TEST_F(FieldPairsTest, ASpinnerClickShowsItsPositionInTheBox) {
  for (int pair : {1, 5, 13, 19, 23}) {
    TMaskEdit& edit = form->FieldPairs()[static_cast<size_t>(pair - 1)]->Edit;
    TUpDown& spinner = form->FieldPairs()[static_cast<size_t>(pair - 1)]->Spin;
    edit.UserSetText("9");
    spinner.UserStep(TUDBtnType::Next);
    EXPECT_EQ(edit.Text(), "10") << pair;
    spinner.UserStep(TUDBtnType::Prev);
    spinner.UserStep(TUDBtnType::Prev);
    EXPECT_EQ(edit.Text(), "8") << pair;
    EXPECT_EQ(spinner.Position(), 8) << pair;
  }
}

}  // namespace
