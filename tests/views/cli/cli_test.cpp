#include "views/cli/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "form/support.h"
#include "savefile/save_layout.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "views/cli/json_output.h"
#include "widgets/application.h"

namespace {

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value column of the line that `show` prints for `key`.
std::string Shown(const std::string& showOutput, const std::string& key) {
  for (const std::string& line : Lines(showOutput)) {
    if (line.rfind(key + " ", 0) != 0) continue;
    const size_t start = line.find_first_not_of(' ', key.size());
    const size_t end = line.find("  ", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return "<no line for " + key + ">";
}

// What --json printed, read back with its members in order; a discarded value when it is no
// JSON document.
Json ParseJson(const std::string& text) { return Json::parse(text, nullptr, false); }

uint16_t Word(const std::vector<uint8_t>& bytes, ImageField field) {
  return ReadUnsigned(bytes, field);
}

// The sample files, copied into a fresh folder; the settings store, the Wine prefix and the
// backups are there too, so that a run can be seen to leave the settings alone. The commands run
// in this process take the places as values; the programs started as processes find the same
// folders through the environment.
class CliTest : public ::testing::Test {
 protected:
  CliTest()
      : configHome("XDG_CONFIG_HOME", temp.File("config")),
        stateHome("XDG_STATE_HOME", temp.File("state")),
        winePrefix("WINEPREFIX", temp.File("wine")) {
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/Flag01", save);
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/Flag08", flags);
  }

  CliResult Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    CliResult result;
    result.code = RunSaveCli(args, places, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  TempDir temp;
  const Places places = PlacesUnder(temp.Path());
  ScopedEnv configHome;
  ScopedEnv stateHome;
  ScopedEnv winePrefix;
  const std::string save = temp.File("Flag01");
  const std::string flags = temp.File("Flag08");
};

TEST_F(CliTest, ShowPrintsWhatTheWindowShowsForTheSample) {
  const CliResult result = Run({"show", save});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string& out = result.out;
  EXPECT_EQ(Shown(out, "file"), save);
  EXPECT_EQ(Shown(out, "month"), "2");
  EXPECT_EQ(Shown(out, "day"), "14");
  EXPECT_EQ(Shown(out, "weekday"), "（金曜日）");
  EXPECT_NE(out.find("stored weekday value 5"), std::string::npos);
  EXPECT_EQ(Shown(out, "hour"), "16");
  EXPECT_EQ(Shown(out, "minute"), "45");
  EXPECT_EQ(Shown(out, "money"), "123400");
  EXPECT_EQ(Shown(out, "name"), "ユウキ");
  EXPECT_NE(out.find("heroine1   128     ミルネ\n"), std::string::npos);
  EXPECT_NE(out.find("heroine13  7       ラネア\n"), std::string::npos);
  // Every category, under its button's caption, with its items' names and counts.
  EXPECT_NE(out.find("[持ち物] 本\nitem1      3       月夜の詩集\n"), std::string::npos);
  EXPECT_NE(out.find("[持ち物] 薬\nitem16     3       喉の薬\n"), std::string::npos);
  EXPECT_NE(out.find("[持ち物] その他\nitem23     1       四つ葉の栞\nitem24     1       古い鍵\n"),
            std::string::npos);
  int items = 0;
  for (const std::string& line : Lines(out)) items += line.rfind("item", 0) == 0 ? 1 : 0;
  EXPECT_EQ(items, 24);
}

TEST_F(CliTest, ShowJsonIsValidAndCarriesTheSameValues) {
  const CliResult result = Run({"show", save, "--json"});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  const Json json = ParseJson(result.out);
  ASSERT_FALSE(json.is_discarded()) << result.out;
  std::vector<std::string> keys;
  for (const auto& member : json.items()) keys.push_back(member.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"file", "month", "day", "weekday", "weekdayValue", "hour",
                                      "minute", "money", "name", "nameHex", "heroines", "items"}));
  EXPECT_EQ(json["file"], save);
  EXPECT_EQ(json["month"], 2);
  EXPECT_EQ(json["day"], 14);
  EXPECT_EQ(json["weekday"], "（金曜日）");
  EXPECT_EQ(json["weekdayValue"], 5);
  EXPECT_EQ(json["hour"], 16);
  EXPECT_EQ(json["minute"], 45);
  EXPECT_EQ(json["money"], 123400);
  EXPECT_EQ(json["name"], "ユウキ");
  EXPECT_EQ(json["nameHex"], "83868345834c");
  ASSERT_EQ(json["heroines"].size(), 13u);
  EXPECT_EQ(json["heroines"][0], (Json{{"field", "heroine1"}, {"name", "ミルネ"}, {"value", 128}}));
  EXPECT_EQ(json["heroines"][11],
            (Json{{"field", "heroine12"}, {"name", "ソラネ"}, {"value", 255}}));
  // Every category under its button's caption, the items numbered on across them.
  const Json& categories = json["items"];
  std::vector<std::string> captions;
  size_t items = 0;
  for (const Json& category : categories) {
    captions.push_back(category["category"]);
    for (const Json& item : category["items"]) {
      EXPECT_EQ(item["field"], "item" + std::to_string(++items));
    }
  }
  EXPECT_EQ(captions,
            (std::vector<std::string>{"本", "ｵﾙｺﾞｰﾙ", "ｱｲﾃﾑ", "ｱｸｾｻﾘ", "薬", "ｲﾌｸ", "その他"}));
  EXPECT_EQ(items, 24u);
  EXPECT_EQ(categories[3]["items"][3],
            (Json{{"field", "item15"}, {"name", "金の腕輪"}, {"count", 2}}));
}

TEST_F(CliTest, ANameWithBytesThatAreNotTextShowsReplacementsAndHex) {
  // 0x85 0x40 is unassigned in code page 932; '"' and the 0x5C backslash need escaping.
  std::vector<uint8_t> bytes = ReadBytes(save);
  const std::string name = std::string("A\"\\") + "\x85\x40";
  std::copy(name.begin(), name.end(), bytes.begin() + kSaveLayout.name.offset);
  bytes[kSaveLayout.name.offset + name.size()] = 0;
  WriteBytes(save, bytes);

  const CliResult json = Run({"show", save, "--json"});
  ASSERT_EQ(json.code, kExitOk) << json.err;
  const Json shown = ParseJson(json.out);
  ASSERT_FALSE(shown.is_discarded()) << json.out;
  EXPECT_EQ(shown["nameHex"], "41225c8540");
  EXPECT_EQ(shown["name"], "A\"\\\xEF\xBF\xBD@");

  const CliResult text = Run({"show", save});
  EXPECT_NE(Shown(text.out, "name").find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(CliTest, SetEveryKindOfFieldThenShow) {
  // Every kind of field: the assignment (none for the weekday, which follows the date), the line
  // set prints for it, and what show shows afterwards.
  struct Case {
    std::string assignment;
    std::string change;
    std::string key;
    std::string shown;
  };
  const Case cases[] = {
      {"month=4", "month: 2 -> 4", "month", "4"},
      {"day=1", "day: 14 -> 1", "day", "1"},
      {"", "weekday: （金曜日） (5) -> （月曜日） (1)", "weekday", "（月曜日）"},
      {"hour=7", "hour: 16 -> 7", "hour", "7"},
      {"minute=30", "minute: 45 -> 30", "minute", "30"},
      {"money=999900", "money: 123400 -> 999900", "money", "999900"},
      {"name=アキラ", "name: ユウキ -> アキラ", "name", "アキラ"},
      {"heroine2=0", "heroine2 (カリサ): 72 -> 0", "heroine2", "0"},
      {"ネリエ=250", "heroine4 (ネリエ): 45 -> 250", "heroine4", "250"},
      {"item3=15", "item3 (パズルブック): 0 -> 15", "item3", "15"},
      {"古い鍵=2", "item24 (古い鍵): 1 -> 2", "item24", "2"},
      {"item16=9", "item16 (喉の薬): 3 -> 9", "item16", "9"},  // back to an earlier category
  };
  std::vector<std::string> args = {"set", save};
  std::vector<std::string> changes = {"saved to " + save};
  for (const Case& c : cases) {
    if (!c.assignment.empty()) args.push_back(c.assignment);
    changes.push_back(c.change);
  }
  const CliResult set = Run(args);
  ASSERT_EQ(set.code, kExitOk) << set.err;
  EXPECT_EQ(set.err, "");
  // Exactly these lines, whatever their order.
  std::vector<std::string> printed = Lines(set.out);
  std::sort(printed.begin(), printed.end());
  std::sort(changes.begin(), changes.end());
  EXPECT_EQ(printed, changes) << set.out;

  const CliResult show = Run({"show", save});
  ASSERT_EQ(show.code, kExitOk) << show.err;
  for (const Case& c : cases) EXPECT_EQ(Shown(show.out, c.key), c.shown) << c.key;

  // And the file holds them where the game reads them.
  const std::vector<uint8_t> bytes = ReadBytes(save);
  EXPECT_EQ(Word(bytes, kSaveLayout.date), 401);
  EXPECT_EQ(Word(bytes, kSaveLayout.weekdayWritten), 1);
  EXPECT_EQ(Word(bytes, kSaveLayout.time), 730);
  EXPECT_EQ(Word(bytes, kSaveLayout.money), 9999);
  EXPECT_EQ(bytes[kSaveLayout.items[0][2].offset], 15);
  EXPECT_EQ(bytes[kSaveLayout.items[4][0].offset], 9);
  EXPECT_EQ(bytes[kSaveLayout.items[6][1].offset], 2);
  const AnsiString name = Sjis("アキラ");
  EXPECT_EQ(std::string(bytes.begin() + kSaveLayout.name.offset,
                        bytes.begin() + kSaveLayout.name.offset + name.size() + 1),
            name + std::string(1, '\0'));
}

TEST_F(CliTest, SetClampsAndWrapsAsTheWindowDoes) {
  struct Case {
    std::vector<std::string> assignments;
    std::string key;
    std::string expected;
  };
  const Case cases[] = {
      {{"month=13"}, "month", "12"},
      {{"month=0"}, "month", "1"},
      {{"minute=57"}, "minute", "55"},
      {{"hour=99"}, "hour", "23"},
      {{"money=250"}, "money", "200"},
      {{"money=99"}, "money", "0"},
      {{"month=2", "day=31"}, "day", "28"},
      {{"month=1", "day=31", "month=4"}, "day", "30"},
      {{"day=0"}, "day", "1"},
      {{"heroine13=999999999"}, "heroine13", "255"},
      {{"heroine1=12a"}, "heroine1", "12"},
      {{"heroine1=-5"}, "heroine1", "0"},
      {{"item1=20"}, "item1", "15"},
      {{"item7="}, "item7", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignments.front() + " ... " + c.key);
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/Flag01", save,
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> args = {"set", save};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    const CliResult set = Run(args);
    ASSERT_EQ(set.code, kExitOk) << set.err;
    EXPECT_EQ(Shown(Run({"show", save}).out, c.key), c.expected);
  }
}

TEST_F(CliTest, SetWithNoRealChangeWritesTheSampleBackByteForByte) {
  const std::vector<uint8_t> before = ReadBytes(save);
  const CliResult result = Run({"set", save, "money=123400", "item1=3"});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  EXPECT_EQ(result.out, "no value changed\nsaved to " + save + "\n");
  EXPECT_EQ(ReadBytes(save), before);
}

TEST_F(CliTest, TheEditorsRefusalsKeepItsMessagesAndFail) {
  std::vector<uint8_t> shortFile = ReadBytes(save);
  shortFile.resize(kSaveLayout.minimumSize - 1);
  WriteBytes(temp.File("Short"), shortFile);
  const std::vector<uint8_t> tinyFile(3711, 0x33);  // one byte short of the last flag
  WriteBytes(temp.File("Tiny"), tinyFile);

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"show", flags}, "データの入ったセーブファイルではありません\n"},
      {{"show", temp.File("Short")}, "データの入ったセーブファイルではありません\n"},
      {{"show", temp.File("Missing")}, "ファイルが開けません\n"},
      {{"set", temp.File("Missing"), "money=100"}, "ファイルが開けません\n"},
      {{"set", flags, "money=100"}, "データの入ったセーブファイルではありません\n"},
      {{"set", save, "money=100", "--output", temp.File("Missing")}, "ファイルが開けません\n"},
      {{"set", save, "money=100", "--output", flags}, "セーブファイルではありません\n"},
      {{"flags", temp.File("Missing"), "on"}, "ファイルが開けません\n"},
      {{"flags", temp.File("Tiny"), "on"}, "フラグファイルではありません\n"},
  };
  const std::vector<uint8_t> saveBefore = ReadBytes(save);
  const std::vector<uint8_t> flagsBefore = ReadBytes(flags);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadBytes(save), saveBefore);
  EXPECT_EQ(ReadBytes(flags), flagsBefore);
  EXPECT_EQ(ReadBytes(temp.File("Short")), shortFile);
  EXPECT_EQ(ReadBytes(temp.File("Tiny")), tinyFile);
  EXPECT_FALSE(std::filesystem::exists(temp.File("Missing")));
}

TEST_F(CliTest, APathCodePage932CannotHoldIsRefusedLikeTheWindowDoes) {
  const std::string odd = temp.File("セーブ😀");
  std::filesystem::copy_file(save, odd);
  const CliResult result = Run({"show", odd});
  EXPECT_EQ(result.code, kExitRefused);
  EXPECT_EQ(result.err, "ファイルが開けません\n");
}

// 〜 (U+301C, what input methods type) exists in code page 932 only as ～ (U+FF5E): a save in
// "w〜d" must not be read from, nor written over, the look-alike folder "w～d".
TEST_F(CliTest, ALookAlikeFolderIsNeverReachedInstead) {
  std::filesystem::create_directory(temp.File("w〜d"));
  std::filesystem::create_directory(temp.File("w～d"));
  const std::string chosen = temp.File("w〜d/Flag01");
  const std::string lookAlike = temp.File("w～d/Flag01");
  std::filesystem::copy_file(save, chosen);
  std::filesystem::copy_file(save, lookAlike);
  const std::vector<uint8_t> original = ReadBytes(save);

  const CliResult result = Run({"set", chosen, "heroine1=9"});
  EXPECT_EQ(result.code, kExitRefused);
  EXPECT_EQ(result.err, "ファイルが開けません\n");
  EXPECT_EQ(ReadBytes(chosen), original);
  EXPECT_EQ(ReadBytes(lookAlike), original);
}

TEST_F(CliTest, ValuesTheBoxWouldNotTakeAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string assignment;
    int code;
    std::string errStart;
  };
  const Case cases[] = {
      {"name=😀", kExitBadValue, "tolvane95-save: name: \"😀\" cannot be written in code page 932"},
      {"name=あいうえおかきくけ", kExitBadValue,
       "tolvane95-save: name: \"あいうえおかきくけ\" is 18"},
      {"money=1000000", kExitBadValue, "tolvane95-save: money: \"1000000\" is 7"},
      {"heroine1=0255", kExitBadValue, "tolvane95-save: heroine1: \"0255\" is 4"},
      {"wallet=5", kExitUsage, "tolvane95-save: unknown field wallet"},
      {"money", kExitUsage, "tolvane95-save: expected FIELD=VALUE"},
  };
  const std::vector<uint8_t> before = ReadBytes(save);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    // A good assignment first: nothing at all may reach the file.
    const CliResult result = Run({"set", save, "money=100", c.assignment});
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadBytes(save), before);
  // Sixteen bytes exactly still fit.
  EXPECT_EQ(Run({"set", save, "name=あいうえおかきくけ", "name=あいうえおかきく"}).code,
            kExitBadValue);
  EXPECT_EQ(Run({"set", save, "name=あいうえおかきく"}).code, kExitOk);
  EXPECT_EQ(Shown(Run({"show", save}).out, "name"), "あいうえおかきく");
}

TEST_F(CliTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"open", save},
      {"show"},
      {"show", save, save},
      {"show", save, "--output", flags},
      {"set", save},
      {"set", save, "money=1", "--output"},
      {"flags", flags},
      {"flags", flags, "maybe"},
      {"show", save, "--verbose"},
      {"diff"},
      {"diff", save},
      {"diff", save, save, save},
      {"diff", save, save, "--output", flags},
  };
  for (const std::vector<std::string>& args : cases) {
    const CliResult result = Run(args);
    EXPECT_EQ(result.code, kExitUsage) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(result.err.find("--help"), std::string::npos);
  }
}

TEST_F(CliTest, OutputGoesToTheOtherFileAndLeavesTheOpenedOneAlone) {
  const std::string other = temp.File("Flag02");
  WriteBytes(other, std::vector<uint8_t>(100, 0xEE));
  const std::vector<uint8_t> before = ReadBytes(save);

  const CliResult result = Run({"set", save, "money=500", "--output", other});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  EXPECT_NE(result.out.find("saved to " + other), std::string::npos);
  EXPECT_EQ(ReadBytes(save), before);

  // The whole image went over the shorter file, which grew to the image's size.
  std::vector<uint8_t> expected = before;
  WriteNumber(expected, kSaveLayout.money, 5);
  EXPECT_EQ(ReadBytes(other), expected);
}

TEST_F(CliTest, FlagsOnAndOffChangeExactlyTheFlagRanges) {
  const std::vector<uint8_t> original = ReadBytes(flags);
  const auto inRange = [](size_t offset) {
    return (offset >= 656 && offset <= 2879) || (offset >= 3088 && offset <= 3127) ||
           (offset >= 3200 && offset <= 3711);
  };
  for (const auto& [mode, value] : {std::pair{"on", 1}, std::pair{"off", 0}}) {
    SCOPED_TRACE(mode);
    const CliResult result = Run({"flags", flags, mode});
    EXPECT_EQ(result.code, kExitOk);
    EXPECT_EQ(result.err, "書き換えました\n");
    const std::vector<uint8_t> bytes = ReadBytes(flags);
    ASSERT_EQ(bytes.size(), original.size());
    size_t changed = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (inRange(i)) {
        ++changed;
        EXPECT_EQ(bytes[i], value) << i;
      } else {
        EXPECT_EQ(bytes[i], original[i]) << i;
      }
    }
    EXPECT_EQ(changed, 2776u);
  }
}

TEST_F(CliTest, NoRunWritesTheWindowsSettings) {
  Run({"show", save});
  Run({"set", save, "money=100"});
  Run({"flags", flags, "on"});
  Run({"diff", save, flags});
  Run({"--help"});
  EXPECT_FALSE(std::filesystem::exists(temp.File("config")));
}

// The names opened inside a folder while it is watched ("." for the folder itself).
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0) << folder;
  }
  ~OpenWatch() { close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  std::vector<std::string> Opened() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.emplace_back(event->len > 0 ? event->name : ".");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A window would read both the settings store and, on a first start, the Wine prefix; the
// command line opens neither, so a huge, damaged or blocking file there costs it nothing.
TEST_F(CliTest, NoRunReadsTheWinePrefixOrTheWindowsSettings) {
  const std::string storeFolder = temp.File("config") + "/tolvane95-edit";
  std::filesystem::create_directories(storeFolder);
  std::filesystem::create_directories(temp.File("wine"));
  const std::string damagedStore = "TOLVANE95-EDIT REGISTRY 1\nnot a store line\n";
  std::ofstream(storeFolder + "/registry", std::ios::binary) << damagedStore;
  std::ofstream(temp.File("wine") + "/system.reg", std::ios::binary)
      << "WINE REGISTRY Version 2\n[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1\n"
      << "\"Path\"=\"C:\\\\Games\"\n";
  const OpenWatch store(storeFolder);
  const OpenWatch wine(temp.File("wine"));

  for (const std::vector<std::string>& args : {std::vector<std::string>{"show", save},
                                               {"set", save, "money=100"},
                                               {"flags", flags, "on"}}) {
    const CliResult result = Run(args);
    EXPECT_EQ(result.code, kExitOk) << args[0] << ": " << result.err;
    EXPECT_EQ(result.err.find("settings store"), std::string::npos) << result.err;
  }
  EXPECT_EQ(store.Opened(), std::vector<std::string>{});
  EXPECT_EQ(wine.Opened(), std::vector<std::string>{});
  EXPECT_EQ(ReadText(storeFolder + "/registry"), damagedStore);
  EXPECT_FALSE(std::filesystem::exists(storeFolder + "/registry.unreadable"));
}

TEST_F(CliTest, HelpNamesEveryFieldFromTheWindow) {
  const CliResult result = Run({"--help"});
  ASSERT_EQ(result.code, kExitOk);
  for (const char* line : {"  month      2 characters               月\n",
                           "  name       16 bytes of code page 932  名前\n",
                           "  heroine13  9 characters               ラネア\n",
                           "  item6      2 characters               木彫りのオルゴール (ｵﾙｺﾞｰﾙ)\n",
                           "  item24     2 characters               古い鍵 (その他)\n"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line;
  }
  EXPECT_NE(result.out.find("Exit codes"), std::string::npos);
  EXPECT_NE(result.out.find("  tolvane95-save diff OLD NEW [--json]\n"), std::string::npos);
  EXPECT_NE(result.out.find("  4  the output could not be written"), std::string::npos);
  EXPECT_EQ(Run({"show", save, "--help"}).out, result.out);
}

// The real executables, as a script would run them.
int RunProgram(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CliTest, TheExecutableShowsTheSampleAndReportsRefusals) {
  const std::string out = temp.File("out.txt");
  const std::string err = temp.File("err.txt");
  const std::string program = std::string("'") + SAVE_CLI_PATH + "'";
  EXPECT_EQ(RunProgram(program + " show '" + save + "' --json >'" + out + "' 2>'" + err + "'"), 0);
  const Json shown = ParseJson(ReadText(out));
  ASSERT_FALSE(shown.is_discarded()) << ReadText(out);
  EXPECT_EQ(shown["name"], "ユウキ");
  EXPECT_EQ(ReadText(err), "");

  EXPECT_EQ(RunProgram(program + " show '" + flags + "' >'" + out + "' 2>'" + err + "'"), 1);
  EXPECT_EQ(ReadText(err), "データの入ったセーブファイルではありません\n");
  EXPECT_EQ(RunProgram(program + " frobnicate 2>'" + err + "'"), 2);

  // Output that cannot be written is no success, even when the command itself went well.
  EXPECT_EQ(RunProgram(program + " show '" + save + "' --json >/dev/full 2>'" + err + "'"),
            kExitOutput);
  EXPECT_NE(ReadText(err).find("could not write"), std::string::npos);
}

// `ulimit -f` in the shell that runs the command: the write fails like a full disk, with the
// window's message, and the file keeps every old byte (no death by SIGXFSZ half-way). Without a
// backup kept already, the backup is what fails first, and nothing is written either.
TEST_F(CliTest, AFileSizeLimitFailsTheWriteAndLeavesTheFileWhole) {
  const std::string target = temp.File("Flag02");
  WriteBytes(target, std::vector<uint8_t>(8192, 0x11));
  struct Case {
    std::string arguments;
    std::string file;
    const char* name;
  };
  const Case cases[] = {
      {"set '" + save + "' money=100 --output '" + target + "'", target, "Flag02"},
      {"set '" + save + "' money=100", save, "Flag01"},
      {"flags '" + flags + "' on", flags, "Flag08"}};
  const std::string err = temp.File("err.txt");
  for (const bool backedUp : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.arguments + (backedUp ? ", backed up before" : ""));
      const std::vector<uint8_t> before = ReadBytes(c.file);
      if (backedUp) {
        ASSERT_TRUE(MakeBackup(places.backupFolder, c.name, before));
      }
      // 2 blocks of 512 or 1024 bytes, whichever the shell counts in: less than either file.
      EXPECT_EQ(RunProgram("ulimit -f 2; '" + std::string(SAVE_CLI_PATH) + "' " + c.arguments +
                           " >/dev/null 2>'" + err + "'"),
                1);
      EXPECT_EQ(ReadText(err),
                backedUp ? "ファイルに書き込めません\n" : "バックアップを作成できません\n");
      EXPECT_EQ(ReadBytes(c.file), before);
    }
  }
  // No temporary file left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Flag01", "Flag02", "Flag08", "err.txt", "state"}));
}

// Every file set and flags change is kept first; restore puts a copy back, all or nothing, and
// is itself undoable.
TEST_F(CliTest, BackupsListWhatWasKeptAndRestorePutsItBack) {
  const std::vector<uint8_t> original = ReadBytes(save);
  EXPECT_EQ(Run({"backups"}).out,
            "no backups in " + temp.File("state/tolvane95-edit/backups") + "\n");
  ASSERT_EQ(Run({"set", save, "money=100"}).code, 0);
  ASSERT_EQ(Run({"set", save, "money=200"}).code, 0);
  ASSERT_EQ(Run({"flags", flags, "on"}).code, 0);

  const CliResult all = Run({"backups"});
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(Lines(all.out).size(), 3u);
  const CliResult listed = Run({"backups", save});
  const std::vector<std::string> lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 2u);
  // Newest first: the copy taken before money=200, then the sample itself.
  const std::string oldest = lines[1].substr(lines[1].rfind("  ") + 2);
  EXPECT_EQ(ReadBytes(oldest), original);
  EXPECT_NE(lines[1].find("8192 bytes"), std::string::npos);

  const CliResult restored =
      Run({"restore", std::filesystem::path(oldest).filename().string(), save});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadBytes(save), original);
  EXPECT_EQ(Lines(Run({"backups", "Flag01"}).out).size(), 3u);  // the restore kept money=200

  struct Refusal {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Refusal refusals[] = {
      {{"restore", temp.File("nothing"), save}, 1, "no backup that can be read"},
      {{"restore", oldest, temp.File("Flag05")}, 1, "ファイルが開けません"},
      {{"restore", oldest}, 2, "restore needs a BACKUP and a FILE"},
      {{"backups", save, flags}, 2, "at most one FILE"},
  };
  for (const Refusal& refusal : refusals) {
    const CliResult result = Run(refusal.args);
    EXPECT_EQ(result.code, refusal.code) << refusal.args[0];
    EXPECT_NE(result.err.find(refusal.err), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(save), original);
  }
  EXPECT_FALSE(std::filesystem::exists(temp.File("Flag05")));
}

TEST_F(CliTest, RunsWhileTheWindowHoldsItsSingleInstanceLock) {
  // The window's lock, held by another process for as long as the command runs.
  const std::string runtime = temp.File("runtime");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  const std::string out = temp.File("out.txt");
  const std::string command = "XDG_RUNTIME_DIR='" + runtime + "' flock --nonblock '" + runtime +
                              "/AppMutex.lock' '" + SAVE_CLI_PATH + "' show '" + save + "' >'" +
                              out + "' 2>&1";
  EXPECT_EQ(RunProgram(command), 0);
  EXPECT_EQ(Shown(ReadText(out), "name"), "ユウキ");
}

// ---- Output that cannot be written ----

// A stream that takes nothing, as standard output does on a full disk or a closed pipe.
class LostOutput : public std::streambuf {};  // overflow() answers eof: every write fails

TEST_F(CliTest, OutputThatCannotBeWrittenEndsWithItsOwnCode) {
  const std::string other = temp.File("Flag02");
  std::vector<uint8_t> otherBytes = ReadBytes(save);
  WriteNumber(otherBytes, kSaveLayout.money, 7);  // differs before and after the set below
  WriteBytes(other, otherBytes);

  struct Case {
    std::vector<std::string> args;
    bool outLost;  // standard output lost, or else standard error
    int code;
    std::string err;  // on the stream that still works
  };
  const std::string nothingChanged =
      "tolvane95-save: could not write the output; no file was changed\n";
  const Case cases[] = {
      {{"set", save, "money=500"},
       true,
       kExitOutput,
       "tolvane95-save: could not write the output; the save was written all the same\n"},
      {{"show", save}, true, kExitOutput, nothingChanged},
      {{"show", save, "--json"}, true, kExitOutput, nothingChanged},
      {{"diff", save, other}, true, kExitOutput, nothingChanged},
      {{"--help"}, true, kExitOutput, nothingChanged},
      {{"flags", flags, "on"}, false, kExitOutput, ""},  // its report is the line on stderr
      // A failure keeps its own code, which already says that nothing was written.
      {{"set", temp.File("Missing"), "money=100"}, true, kExitRefused, "ファイルが開けません\n"},
      {{"set", save, "name=😀"}, false, kExitBadValue, ""},
      {{"show", save, "--verbose"}, false, kExitUsage, ""},
      {{"diff", save, temp.File("Missing")}, false, kExitDiffTrouble, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    LostOutput lostBuffer;
    std::ostream lost(&lostBuffer);
    std::ostringstream kept;
    const int code = RunSaveCli(c.args, places, c.outLost ? lost : kept, c.outLost ? kept : lost);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(kept.str(), c.err);
  }
  // The commands did their work all the same.
  EXPECT_EQ(Word(ReadBytes(save), kSaveLayout.money), 5);
  EXPECT_EQ(ReadBytes(flags).at(656), 1);
}

// Runs the real executable as a shell would, SIGPIPE at its default: standard output into
// `outPath`, or into a pipe whose reading end is already closed when `outPath` is empty;
// standard error into `errPath`. The exit code, or 128 + the signal that ended it.
int Spawn(const std::vector<std::string>& args, const std::string& outPath,
          const std::string& errPath) {
  int pipeEnds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outPath.empty()) {
    if (pipe(pipeEnds) != 0) return -1;
    close(pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv = {SAVE_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t child = -1;
  const int spawned =
      posix_spawn(&child, SAVE_CLI_PATH, &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CliTest, TheExecutableSaysWhenTheFileWasWrittenButTheReportWasLost) {
  const std::string other = temp.File("Flag02");
  std::vector<uint8_t> otherBytes = ReadBytes(save);
  WriteNumber(otherBytes, kSaveLayout.money, 5);
  WriteBytes(other, otherBytes);
  const std::string errFile = temp.File("err.txt");
  const std::string closedPipe;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    std::string file;  // the file the command writes, if any, and the byte expected there
    size_t offset;
    uint8_t value;
  };
  const Case cases[] = {
      {"set, stdout on a full disk",
       {"set", save, "money=100"},
       "/dev/full",
       errFile,
       save,
       kSaveLayout.money.offset,
       1},
      {"set, stdout a closed pipe",
       {"set", save, "money=300"},
       closedPipe,
       errFile,
       save,
       kSaveLayout.money.offset,
       3},
      {"show, stdout a closed pipe", {"show", save}, closedPipe, errFile, "", 0, 0},
      {"diff, stdout a closed pipe", {"diff", save, other}, closedPipe, errFile, "", 0, 0},
      {"flags, stderr on a full disk", {"flags", flags, "on"}, errFile, "/dev/full", flags, 656, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Spawn(c.args, c.out, c.err), kExitOutput);
    if (c.err == errFile) {
      EXPECT_NE(ReadText(errFile).find("could not write the output"), std::string::npos);
    }
    if (!c.file.empty()) {
      EXPECT_EQ(ReadBytes(c.file).at(c.offset), c.value);
    }
  }
}

// ---- Names and paths in the text output ----

TEST_F(CliTest, ControlCharactersInNamesAndPathsCannotForgeALine) {
  const std::vector<std::string> plain = Lines(Run({"show", save}).out);
  struct Case {
    const char* what;
    std::string fileName;
    std::string name;  // code page 932, written into the save
    std::string shownFile;
    std::string shownName;
  };
  const std::string yuuki = Sjis("ユウキ");
  const Case cases[] = {
      {"newline in the file name", "Flag\nmoney     999900", yuuki, "Flag\\nmoney     999900",
       "ユウキ"},
      {"escape sequence in the file name", "Flag\x1b[2J01", yuuki, "Flag\\x1b[2J01", "ユウキ"},
      {"return and tab in the file name", "Flag\r\t01", yuuki, "Flag\\r\\t01", "ユウキ"},
      {"newline in the player's name", "Flag01b", "A\nmoney 9", "Flag01b", "A\\nmoney 9"},
      {"escape and DEL in the player's name", "Flag01c", "\x1b]0;x\x07\x7f", "Flag01c",
       "\\x1b]0;x\\x07\\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = temp.File(c.fileName);
    std::vector<uint8_t> bytes = ReadBytes(save);
    std::copy(c.name.begin(), c.name.end(), bytes.begin() + kSaveLayout.name.offset);
    bytes[kSaveLayout.name.offset + c.name.size()] = 0;
    WriteBytes(file, bytes);

    const CliResult show = Run({"show", file});
    ASSERT_EQ(show.code, kExitOk) << show.err;
    const std::vector<std::string> lines = Lines(show.out);
    ASSERT_EQ(lines.size(), plain.size()) << show.out;
    EXPECT_EQ(lines[0], "file       " + temp.File(c.shownFile));
    EXPECT_EQ(Shown(show.out, "name"), c.shownName);
    EXPECT_EQ(Shown(show.out, "money"), "123400");
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].rfind("name ", 0) != 0) {
        EXPECT_EQ(lines[i], plain[i]);
      }
    }

    const CliResult set = Run({"set", file, "heroine1=1"});
    ASSERT_EQ(set.code, kExitOk) << set.err;
    EXPECT_EQ(set.out, "heroine1 (ミルネ): 128 -> 1\nsaved to " + temp.File(c.shownFile) + "\n");

    const CliResult diff = Run({"diff", save, file});
    EXPECT_EQ(diff.code, kExitFieldsDiffer);
    const std::string nameLine = c.name == yuuki ? "" : "name: ユウキ -> " + c.shownName + "\n";
    EXPECT_EQ(diff.out, nameLine + "heroine1 (ミルネ): 128 -> 1\n");
  }
}

// ---- diff ----

TEST_F(CliTest, DiffListsTheValuesThatDifferAsTheWindowShowsThem) {
  const std::string other = temp.File("Flag02");
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* what;
    std::function<void(Bytes& oldBytes, Bytes& newBytes)> change;
    int code;
    std::string out;
  };
  const auto setName = [](Bytes& bytes, const std::string& name) {
    std::copy(name.begin(), name.end(), bytes.begin() + kSaveLayout.name.offset);
    bytes[kSaveLayout.name.offset + name.size()] = 0;
  };
  const Case cases[] = {
      {"identical", [](Bytes&, Bytes&) {}, kExitOk, ""},
      {"money and an item",
       [](Bytes&, Bytes& b) {
         WriteNumber(b, kSaveLayout.money, 5);
         b[kSaveLayout.items[0][2].offset] = 7;
       },
       kExitFieldsDiffer, "money: 123400 -> 500\nitem3 (パズルブック): 0 -> 7\n"},
      {"the date, and the weekday label with it",
       [](Bytes&, Bytes& b) { WriteNumber(b, kSaveLayout.date, 1415); }, kExitFieldsDiffer,
       "day: 14 -> 15\nweekday: （金曜日） (5) -> （土曜日） (5)\n"},
      {"the stored weekday alone", [](Bytes&, Bytes& b) { b[kSaveLayout.weekdayRead.offset] = 3; },
       kExitFieldsDiffer, "weekday: （金曜日） (5) -> （金曜日） (3)\n"},
      {"the name", [&](Bytes&, Bytes& b) { setName(b, Sjis("アキラ")); }, kExitFieldsDiffer,
       "name: ユウキ -> アキラ\n"},
      {"two names that read the same",
       [&](Bytes& a, Bytes& b) {
         setName(a, "\xED\x40");
         setName(b, "\xFA\x5C");
       },
       kExitFieldsDiffer, "name: 纊 (bytes ed40) -> 纊 (bytes fa5c)\n"},
      {"a heroine above 255: both bytes are the value's",
       [](Bytes&, Bytes& b) { WriteNumber(b, HeroineField(kSaveLayout.heroineRead, 0), 0x0180); },
       kExitFieldsDiffer, "heroine1 (ミルネ): 128 -> 255\n"},
      // Raw differences the window does not show.
      {"a byte the editor never reads", [](Bytes&, Bytes& b) { b[100] ^= 1; }, kExitOk,
       "1 other byte differs\n"},
      {"the gap between the item runs",
       [](Bytes&, Bytes& b) { b[kSaveLayout.itemGap.offset] ^= 1; }, kExitOk,
       "1 other byte differs\n"},
      {"the name's bytes after its end",
       [](Bytes&, Bytes& b) { b[kSaveLayout.name.offset + 10] ^= 1; }, kExitOk,
       "1 other byte differs\n"},
      {"the weekday's high byte, never read",
       [](Bytes&, Bytes& b) { b[kSaveLayout.weekdayRead.offset + 1] = 0xFF; }, kExitOk,
       "1 other byte differs\n"},
      {"a heroine held at the same 255",
       [](Bytes&, Bytes& b) { WriteNumber(b, HeroineField(kSaveLayout.heroineRead, 11), 300); },
       kExitOk, "2 other bytes differ\n"},
      {"February stored as 2 instead of 14",
       [](Bytes&, Bytes& b) { WriteNumber(b, kSaveLayout.date, 214); }, kExitOk,
       "2 other bytes differ\n"},
      {"a longer file", [](Bytes&, Bytes& b) { b.push_back(0); }, kExitOk,
       "sizes differ: 8192 -> 8193 bytes\n"},
      {"a field, another byte and the size",
       [](Bytes&, Bytes& b) {
         b[kSaveLayout.items[6][1].offset] = 2;
         b[0] ^= 1;
         b.resize(8177);
       },
       kExitFieldsDiffer,
       "item24 (古い鍵): 1 -> 2\nsizes differ: 8192 -> 8177 bytes\n1 other byte differs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes oldBytes = ReadBytes(std::string(SAMPLES_DIR) + "/Flag01");
    Bytes newBytes = oldBytes;
    c.change(oldBytes, newBytes);
    WriteBytes(save, oldBytes);
    WriteBytes(other, newBytes);
    const CliResult result = Run({"diff", save, other});
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadBytes(save), oldBytes);
    EXPECT_EQ(ReadBytes(other), newBytes);
  }
}

TEST_F(CliTest, DiffJsonHasShowsKeys) {
  const std::string other = temp.File("Flag02");
  std::vector<uint8_t> bytes = ReadBytes(save);
  WriteNumber(bytes, kSaveLayout.money, 5);
  bytes[kSaveLayout.weekdayRead.offset] = 3;
  bytes[kSaveLayout.items[0][2].offset] = 7;
  bytes[100] ^= 1;
  bytes.push_back(0);
  WriteBytes(other, bytes);

  const CliResult result = Run({"diff", save, other, "--json"});
  EXPECT_EQ(result.code, kExitFieldsDiffer);
  const Json expected = {
      {"oldFile", save},
      {"newFile", other},
      {"oldSize", 8192},
      {"newSize", 8193},
      {"fields",
       Json::array({{{"field", "weekdayValue"}, {"old", 5}, {"new", 3}},
                    {{"field", "money"}, {"old", 123400}, {"new", 500}},
                    {{"field", "item3"}, {"name", "パズルブック"}, {"old", 0}, {"new", 7}}})},
      {"otherBytes", 1}};
  EXPECT_EQ(ParseJson(result.out), expected) << result.out;

  // Texts come as strings, the name in hex too, under the keys show --json uses.
  std::vector<uint8_t> renamed = ReadBytes(save);
  const AnsiString akira = Sjis("アキラ");
  std::copy(akira.begin(), akira.end(), renamed.begin() + kSaveLayout.name.offset);
  renamed[kSaveLayout.name.offset + akira.size()] = 0;
  WriteNumber(renamed, kSaveLayout.date, 1415);
  WriteBytes(other, renamed);
  const Json names = ParseJson(Run({"diff", save, other, "--json"}).out);
  EXPECT_EQ(
      names["fields"],
      Json::array({{{"field", "day"}, {"old", 14}, {"new", 15}},
                   {{"field", "weekday"}, {"old", "（金曜日）"}, {"new", "（土曜日）"}},
                   {{"field", "name"}, {"old", "ユウキ"}, {"new", "アキラ"}},
                   {{"field", "nameHex"}, {"old", "83868345834c"}, {"new", "8341834c8389"}}}));
  EXPECT_EQ(names["otherBytes"], 0);

  // Nothing differs: an empty list.
  const Json same = ParseJson(Run({"diff", save, save, "--json"}).out);
  EXPECT_EQ(same["fields"], Json::array());
  EXPECT_EQ(same["otherBytes"], 0);
}

TEST_F(CliTest, DiffOfAFileTheWindowWouldNotOpenIsTrouble) {
  const std::string missing = temp.File("Missing");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"diff", missing, save},
       "ファイルが開けません\ntolvane95-save: " + missing + ": not compared\n"},
      {{"diff", save, missing},
       "ファイルが開けません\ntolvane95-save: " + missing + ": not compared\n"},
      {{"diff", save, flags},
       "データの入ったセーブファイルではありません\ntolvane95-save: " + flags + ": not compared\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.code, kExitDiffTrouble);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(CliTest, TheExecutableDiffsAsDiffDoes) {
  const std::string other = temp.File("Flag02");
  std::vector<uint8_t> bytes = ReadBytes(save);
  WriteNumber(bytes, kSaveLayout.money, 5);
  WriteBytes(other, bytes);
  const std::string out = temp.File("out.txt");
  const std::string err = temp.File("err.txt");
  EXPECT_EQ(Spawn({"diff", save, save}, out, err), kExitOk);
  EXPECT_EQ(ReadText(out), "");
  EXPECT_EQ(Spawn({"diff", save, other}, out, err), kExitFieldsDiffer);
  EXPECT_EQ(ReadText(out), "money: 123400 -> 500\n");
  EXPECT_EQ(Spawn({"diff", save, temp.File("Missing")}, out, err), kExitDiffTrouble);
  EXPECT_EQ(ReadText(err).rfind("ファイルが開けません\n", 0), 0u);
  EXPECT_EQ(Spawn({"diff", save}, out, err), kExitDiffTrouble);
}

TEST_F(CliTest, TheGeneratorReproducesTheCommittedSamples) {
  const std::string folder = temp.File("made");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(RunProgram(std::string("'") + MAKE_SAMPLES_PATH + "' '" + folder + "'"), 0);
  for (const char* name : {"Flag01", "Flag08"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadBytes(folder + "/" + name), ReadBytes(std::string(SAMPLES_DIR) + "/" + name));
  }
}

TEST(Samples, AreMadeUpAndWithinRange) {
  const std::vector<uint8_t> save = ReadBytes(std::string(SAMPLES_DIR) + "/Flag01");
  ASSERT_EQ(save.size(), 8192u);
  // Bytes the editor does not know are never zero, so a round trip shows any it touches.
  EXPECT_NE(save[0], 0);
  for (size_t i = kSaveLayout.itemGap.offset; i < kSaveLayout.itemGap.End(); ++i) {
    EXPECT_NE(save[i], 0) << i;
  }
  const std::vector<uint8_t> flagFile = ReadBytes(std::string(SAMPLES_DIR) + "/Flag08");
  ASSERT_GE(flagFile.size(), 3712u);
  EXPECT_EQ(std::string(flagFile.begin(), flagFile.begin() + 12), std::string("flagini.mes", 12));
}

}  // namespace
