// Writes the fuzzers' seed corpora: saves built from the layout table (in range, at the ends of
// every range, damaged, short, the flag file), settings stores, Wine registry texts and typed
// field texts. Usage: make_corpus <folder>; one subfolder per fuzz target.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "save_fields.h"
#include "savefile/flag_file_format.h"
#include "savefile/save_layout.h"
#include "services/cp932.h"
#include "services/registry.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Put(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  Put(folder, name, std::string(bytes.begin(), bytes.end()));
}

struct Save {
  std::vector<uint8_t> bytes;

  explicit Save(size_t size = 8192, uint8_t fill = 0) : bytes(size, fill) {}
  Save& Heroines(int first, int step) {
    for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
      WriteNumber(bytes, HeroineField(kSaveLayout.heroineRead, k), first + step * k);
    }
    return *this;
  }
  Save& Number(ImageField field, int value) {
    WriteNumber(bytes, field, value);
    return *this;
  }
  Save& Name(const std::string& cp932) {
    for (size_t i = 0; i < cp932.size() && i < kSaveLayout.name.width; ++i) {
      bytes[kSaveLayout.name.offset + i] = static_cast<uint8_t>(cp932[i]);
    }
    if (cp932.size() < kSaveLayout.name.width) bytes[kSaveLayout.name.offset + cp932.size()] = 0;
    return *this;
  }
  Save& Items(int first) {
    int value = first;
    for (size_t c = 0; c < kCategoryCount; ++c) {
      for (size_t s = 0; s < static_cast<size_t>(ItemCounts[c]); ++s) {
        bytes[kSaveLayout.items[c][s].offset] = static_cast<uint8_t>(value++ & 0xFF);
      }
    }
    return *this;
  }
};

void Saves(const fs::path& folder) {
  Put(folder, "in_range",
      Save()
          .Heroines(0, 19)
          .Number(kSaveLayout.date, 1505)
          .Number(kSaveLayout.weekdayRead, 3)
          .Number(kSaveLayout.time, 1345)
          .Number(kSaveLayout.money, 1234)
          .Name("Rin")
          .Items(0)
          .bytes);
  Put(folder, "ends_of_ranges",
      Save(8192, 0xFF)
          .Heroines(255, 0)
          .Number(kSaveLayout.date, 431)
          .Number(kSaveLayout.weekdayRead, -1)
          .Number(kSaveLayout.time, 2355)
          .Number(kSaveLayout.money, 9999)
          .Name(Sjis("あいうえおかきくけこ").substr(0, 16))
          .Items(15)
          .bytes);
  Put(folder, "out_of_range",
      Save(8192, 0x5A)
          .Heroines(0x7FF0, 0x1001)
          .Number(kSaveLayout.date, 0xFFFF)
          .Number(kSaveLayout.time, 9999)
          .Number(kSaveLayout.money, 0xFFFF)
          .Name("\x81\x5C\x83\x5C\x95\x5C\x81")
          .Items(0xF0)
          .bytes);
  Put(folder, "zero_date", Save().Number(kSaveLayout.date, 0).Number(kSaveLayout.time, 60).bytes);
  Put(folder, "february_30", Save().Number(kSaveLayout.date, 1430).Name("").bytes);
  Put(folder, "just_long_enough", Save(kSaveLayout.minimumSize, 0x11).Items(1).bytes);
  Put(folder, "one_short", Save(kSaveLayout.minimumSize - 1).bytes);
  Put(folder, "longer", Save(20000, 0xA5).Heroines(1, 1).bytes);
  Put(folder, "empty", std::string());
  Save flag(kFlagFileMinSize + 64);
  for (size_t i = 0; i < sizeof kFlagFileMarker; ++i) {
    flag.bytes[i] = static_cast<uint8_t>(kFlagFileMarker[i]);
  }
  Put(folder, "flag_file", flag.bytes);
  Put(folder, "flag_marker_only", std::string(kFlagFileMarker, sizeof kFlagFileMarker));
  Save almostFlag = Save().Name("flag");
  for (size_t i = 0; i < sizeof kFlagFileMarker - 1; ++i) {
    almostFlag.bytes[i] = static_cast<uint8_t>(kFlagFileMarker[i]);
  }
  almostFlag.bytes[11] = '!';
  Put(folder, "almost_flag_file", almostFlag.bytes);
}

void Stores(const fs::path& folder) {
  RegistryHive hive;
  const std::string key = "Software\\Pelmora\\TOLVANE95_EDIT";
  hive.SetValue(key, "FontSize", kRegDword, std::string("\x01\x00\x00\x00", 4));
  hive.SetValue(key, "Folder", kRegSz, Sjis("/home/ユーザー/セーブ/") + std::string(1, '\0'));
  Put(folder, "settings", FormatRegistryStore(hive));
  hive.SetValue(key, "FontSize", kRegDword, std::string("\x00\x00\x00\x00", 4));
  hive.SetValue("A\\b c\\%", "with space", kRegBinary, std::string("\x00\xFF\x7F", 3));
  hive.SetValue("\x83\x5C\\\x81\x5C", "", kRegNone, "");
  Put(folder, "varied", FormatRegistryStore(hive));
  Put(folder, "empty_store", FormatRegistryStore(RegistryHive{}));
}

void WineTexts(const fs::path& folder) {
  const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  Put(folder, "system_reg",
      header +
          "#arch=win32\n\n"
          "[Software\\\\Varnhold\\\\Tolvane\\\\1.0] 1700000000\n"
          "#time=1d9a1b2c3d4e5f6\n"
          "\"Path\"=\"C:\\\\Games\\\\Tolvane\"\n"
          "\"Version\"=dword:00000100\n"
          "@=\"default\"\n\n"
          "[Software\\\\Wow6432Node\\\\Varnhold] 1700000001\n"
          "\"Bin\"=hex:01,02,ff,\\\n  03,04\n"
          "\"Expand\"=str(2):\"%WINDIR%\\\\x\"\n"
          "\"Multi\"=str(7):\"a\\0b\\0\"\n"
          "\"Wide\"=hex(2):25,00,41,00,bf,30,00,00\n"
          "\"Odd\"=hex(100):aa\n");
  Put(folder, "win64",
      header +
          "#arch=win64\n[Software\\\\Wow6432Node\\\\Varnhold\\\\Tolvane\\\\1.0]\n"
          "\"Path\"=\"D:\\\\\\x30bb\\x30fc\\x30d6\"\n");
  Put(folder, "escapes",
      header +
          "[A\\\\B]\n\"V\"=\"say \\\"hi\\\"\\n\\t\\101\\x41!\"\n"
          "\"U\"=\"\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\"\n"
          "\"S\"=\"caf\\xe9 \\xd83d\\xde00\"\n");
  Put(folder, "malformed",
      header +
          "\"Orphan\"=dword:00000001\n[K]\n\"A\"=dword:xyz\n"
          "\"C\"=hex:100\n\"D\"=\"unterminated\n\"E\"=unknown:1\n");
}

void Texts(const fs::path& folder) {
  // Bytes 0..7: a range (little-endian low, high); byte 8: the pair; the rest: the text.
  const auto entry = [](int32_t low, int32_t high, uint8_t pair, const std::string& text) {
    std::string bytes(9, '\0');
    for (int i = 0; i < 4; ++i) {
      bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(low) >> (8 * i));
      bytes[static_cast<size_t>(4 + i)] = static_cast<char>(static_cast<uint32_t>(high) >> (8 * i));
    }
    bytes[8] = static_cast<char>(pair);
    return bytes + text;
  };
  int n = 0;
  for (const std::string text : {"300", "12abc", "-", "007", "+7", " \t7", "", "99999999999",
                                 "-2147483648", "4294967296", "\x0b-0", "999999"}) {
    Put(folder, "text_" + std::to_string(n), entry(0, 255, static_cast<uint8_t>(n), text));
    ++n;
  }
  Put(folder, "reversed_range", entry(100, -100, 14, "50"));
  Put(folder, "name", entry(0, 0, 23, Sjis("名前")));
}

}  // namespace

// The saves of the whole window's fuzzer as the save-model fuzzer takes them: their field
// bytes, the length past the fields, and no typing.
void ModelSaves(const fs::path& saves, const fs::path& folder) {
  const std::vector<uint32_t> offsets = fuzz::FieldOffsets();
  for (const auto& entry : fs::directory_iterator(saves)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string save{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (save.size() < kSaveLayout.minimumSize) continue;
    std::string input;
    for (const uint32_t at : offsets) input += save[at];
    input += static_cast<char>(std::min<size_t>(save.size() - kSaveLayout.minimumSize, 255));
    Put(folder, entry.path().filename().string(), input);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const auto folder = [&](const char* name) {
    fs::create_directories(root / name);
    return root / name;
  };
  Saves(folder("open_save_fuzzer"));
  ModelSaves(folder("open_save_fuzzer"), folder("save_model_fuzzer"));
  Stores(folder("registry_store_fuzzer"));
  WineTexts(folder("wine_registry_fuzzer"));
  Texts(folder("clamp_text_fuzzer"));
  return 0;
}
