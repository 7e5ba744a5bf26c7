#include "cli/cli.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/form.h"
#include "json_check.h"
#include "platform/application.h"
#include "platform/cp932.h"
#include "program/support.h"
#include "savefile/save_layout.h"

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

uint16_t Word(const std::vector<uint8_t>& bytes, ImageField field) {
  return ReadUnsigned(bytes, field);
}

// The sample files, copied into a fresh folder; the settings store and the Wine prefix point
// there too, so that a run can be seen to leave the settings alone.
class CliTest : public ::testing::Test {
 protected:
  CliTest()
      : configHome("XDG_CONFIG_HOME", temp.File("config")),
        winePrefix("WINEPREFIX", temp.File("wine")) {
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/Flag01", save);
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/Flag08", flags);
  }

  CliResult Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    CliResult result;
    result.code = RunSaveCli(args, out, err);
    result.out = out.str();
    result.err = err.str();
    // The session leaves nothing behind for the next one.
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Form1, nullptr);
    return result;
  }

  TempDir temp;
  ScopedEnv configHome;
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
  EXPECT_TRUE(IsValidJson(result.out)) << result.out;
  for (const char* expected :
       {"\"month\": 2,", "\"day\": 14,", "\"weekday\": \"（金曜日）\",", "\"weekdayValue\": 5,",
        "\"money\": 123400,", "\"name\": \"ユウキ\",", "\"nameHex\": \"83868345834c\",",
        "{\"field\": \"heroine12\", \"name\": \"ソラネ\", \"value\": 255}",
        "{\"category\": \"ｱｸｾｻﾘ\", \"items\": [",
        "{\"field\": \"item15\", \"name\": \"金の腕輪\", \"count\": 2}"}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected;
  }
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
  EXPECT_TRUE(IsValidJson(json.out)) << json.out;
  EXPECT_NE(json.out.find("\"nameHex\": \"41225c8540\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"name\": \"A\\\"\\\\\xEF\xBF\xBD"), std::string::npos) << json.out;

  const CliResult text = Run({"show", save});
  EXPECT_NE(Shown(text.out, "name").find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(CliTest, SetEveryKindOfFieldThenShow) {
  const CliResult set =
      Run({"set", save, "month=4", "day=1", "hour=7", "minute=30", "money=999900", "name=アキラ",
           "heroine2=0", "ネリエ=250", "item3=15", "古い鍵=2", "item16=9"});
  ASSERT_EQ(set.code, kExitOk) << set.err;
  EXPECT_EQ(set.err, "");
  for (const char* change :
       {"month: 2 -> 4\n", "day: 14 -> 1\n", "weekday: （金曜日） (5) -> （月曜日） (1)\n",
        "hour: 16 -> 7\n", "minute: 45 -> 30\n", "money: 123400 -> 999900\n",
        "name: ユウキ -> アキラ\n", "heroine2 (カリサ): 72 -> 0\n",
        "heroine4 (ネリエ): 45 -> 250\n", "item3 (パズルブック): 0 -> 15\n",
        "item16 (喉の薬): 3 -> 9\n", "item24 (古い鍵): 1 -> 2\n"}) {
    EXPECT_NE(set.out.find(change), std::string::npos) << change << "\n" << set.out;
  }

  const CliResult show = Run({"show", save});
  ASSERT_EQ(show.code, kExitOk) << show.err;
  EXPECT_EQ(Shown(show.out, "month"), "4");
  EXPECT_EQ(Shown(show.out, "day"), "1");
  EXPECT_EQ(Shown(show.out, "weekday"), "（月曜日）");
  EXPECT_EQ(Shown(show.out, "hour"), "7");
  EXPECT_EQ(Shown(show.out, "minute"), "30");
  EXPECT_EQ(Shown(show.out, "money"), "999900");
  EXPECT_EQ(Shown(show.out, "name"), "アキラ");
  EXPECT_EQ(Shown(show.out, "heroine2"), "0");
  EXPECT_EQ(Shown(show.out, "heroine4"), "250");
  EXPECT_EQ(Shown(show.out, "item3"), "15");
  EXPECT_EQ(Shown(show.out, "item16"), "9");
  EXPECT_EQ(Shown(show.out, "item24"), "2");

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
  EXPECT_NE(result.out.find("Exit codes:"), std::string::npos);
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
  EXPECT_TRUE(IsValidJson(ReadText(out)));
  EXPECT_NE(ReadText(out).find("\"name\": \"ユウキ\""), std::string::npos);
  EXPECT_EQ(ReadText(err), "");

  EXPECT_EQ(RunProgram(program + " show '" + flags + "' >'" + out + "' 2>'" + err + "'"), 1);
  EXPECT_EQ(ReadText(err), "データの入ったセーブファイルではありません\n");
  EXPECT_EQ(RunProgram(program + " frobnicate 2>'" + err + "'"), 2);

  // Output that cannot be written is no success, even when the command itself went well.
  EXPECT_EQ(RunProgram(program + " show '" + save + "' --json >/dev/full 2>'" + err + "'"), 1);
  EXPECT_NE(ReadText(err).find("could not write"), std::string::npos);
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
