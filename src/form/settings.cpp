#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>

#include "form/editor_form.h"
#include "services/paths.h"
#include "services/registry.h"
#include "services/wine.h"
#include "widgets/application.h"

namespace {

// The editor's own settings, and where the game's installer left its folder.
constexpr std::string_view kEditorKey = "Software\\Pelmora\\TOLVANE95_EDIT";
constexpr std::string_view kFontSizeValue = "FontSize";
constexpr std::string_view kFolderValue = "Folder";
constexpr std::string_view kGameKey = "SOFTWARE\\Varnhold\\Tolvane\\1.0";
constexpr std::string_view kGamePathValue = "Path";

// "FontSize": 1 for Small Font mode, 0 for Large Font mode.
constexpr uint32_t kSmallFontMode = 1;
constexpr uint32_t kLargeFontMode = 0;
constexpr uint32_t kFontSizeBytes = 4;

// Folder texts are read into a 256-byte buffer, offering the registry 255 bytes of it.
constexpr size_t kFolderBufferSize = 256;
constexpr uint32_t kFolderReadSize = 255;

constexpr int kSmallWidth = 400, kSmallHeight = 400;
constexpr int kLargeWidth = 490, kLargeHeight = 500;

// The stored mode; nothing when "FontSize" is missing or not exactly four bytes.
std::optional<uint32_t> ReadFontSize(const RegistryKey& key) {
  std::array<unsigned char, kFontSizeBytes> bytes{};
  uint32_t size = kFontSizeBytes;
  if (key.Query(AnsiString(kFontSizeValue), nullptr, bytes.data(), size) != kErrorSuccess ||
      size != kFontSizeBytes) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A folder text up to its first NUL, or all bytes read when there is none. The registry type
// is not looked at. Nothing when the value is missing or longer than the buffer offered.
std::optional<AnsiString> ReadFolderText(const RegistryKey& key, std::string_view name) {
  std::array<char, kFolderBufferSize> buffer{};
  uint32_t size = kFolderReadSize;
  if (key.Query(AnsiString(name), nullptr, buffer.data(), size) != kErrorSuccess) {
    return std::nullopt;
  }
  const std::string_view read(buffer.data(), size);
  return AnsiString(read.substr(0, read.find('\0')));
}

// The first folder on a first start: the game's own folder, as this machine sees it. Empty
// when the game is not installed in the Wine prefix or its folder has no Linux form.
AnsiString GameFolder(const Places& places) {
  RegistryKey gameKey;
  RegistryKey::Open(places, RegistryRoot::LocalMachine, AnsiString(kGameKey), kKeyAllAccess,
                    gameKey);
  const std::optional<AnsiString> windowsPath = ReadFolderText(gameKey, kGamePathValue);
  gameKey.Close();
  if (!windowsPath) return {};
  std::optional<AnsiString> folder = WinePathToNative(*windowsPath, places.winePrefix);
  if (!folder || folder->empty()) return {};
  // The conversion ends without a separator except at the file system's root.
  if (folder->back() != kPathSeparator) folder->push_back(kPathSeparator);
  return *folder;
}

// The stored mode and folder; on a first start the game's folder.
void ReadSettings(EditorForm& form, TObject* sender) {
  const Places& places = form.Application().GetPlaces();
  RegistryKey key;
  if (RegistryKey::Open(places, RegistryRoot::CurrentUser, AnsiString(kEditorKey), kKeyAllAccess,
                        key) == kErrorSuccess) {
    // A value that is missing or not four bytes says nothing; the layout's Small Font stays.
    const uint32_t mode = ReadFontSize(key).value_or(kSmallFontMode);
    if (mode == kSmallFontMode) {
      form.UseSmallFont(sender);
    } else {
      form.UseLargeFont(sender);
    }
    form.SaveFolder = ReadFolderText(key, kFolderValue).value_or(AnsiString());
  } else {
    // First start: the layout marks Small Font; the settings come into being at the first close.
    form.SetWidth(kSmallWidth);
    form.SetHeight(kSmallHeight);
    form.SaveFolder = GameFolder(places);
  }
  key.Close();
}

}  // namespace

void EditorForm::LoadSettings(TObject* sender) {
  if (settings_ == FormSettings::Stored) {
    try {
      ReadSettings(*this, sender);
    } catch (const std::bad_alloc&) {
      // No memory to read them: as a first start that finds no game folder.
      UseSmallFont(sender);
      SaveFolder.clear();
    }
  } else {
    SetWidth(kSmallWidth);
    SetHeight(kSmallHeight);
  }
  // The status bar shows the hint of the menu entry the user is on, for as long as the form lives.
  hintWatch_ = Application().OnHint.Connect(&EditorForm::ShowStatusHint, this);
}

void EditorForm::UseSmallFont(TObject*) {
  SmallFontCommand.SetChecked(true);
  LargeFontCommand.SetChecked(false);
  SetWidth(kSmallWidth);
  SetHeight(kSmallHeight);
}

void EditorForm::UseLargeFont(TObject*) {
  SmallFontCommand.SetChecked(false);
  LargeFontCommand.SetChecked(true);
  SetWidth(kLargeWidth);
  SetHeight(kLargeHeight);
}

// The window keeps its mode's size whatever resized it; the sizes set here end the chain of
// resize events as soon as they match.
void EditorForm::HoldWindowSize(TObject*) {
  if (SmallFontCommand.Checked()) {
    SetWidth(kSmallWidth);
    SetHeight(kSmallHeight);
  } else {
    SetWidth(kLargeWidth);
    SetHeight(kLargeHeight);
  }
}

// Every way of closing the window ends here. A store that cannot be written just stays as it
// was: the key is then not open and the writes do nothing.
void EditorForm::StoreSettings(TObject*, TCloseAction&) {
  if (settings_ != FormSettings::Stored) return;
  const uint32_t mode = SmallFontCommand.Checked() ? kSmallFontMode : kLargeFontMode;
  const std::array<unsigned char, kFontSizeBytes> modeBytes{
      static_cast<unsigned char>(mode & 0xFF), static_cast<unsigned char>(mode >> 8 & 0xFF),
      static_cast<unsigned char>(mode >> 16 & 0xFF), static_cast<unsigned char>(mode >> 24)};

  try {
    RegistryKey key;
    RegistryKey::Create(Application().GetPlaces(), RegistryRoot::CurrentUser,
                        AnsiString(kEditorKey), kKeyAllAccess, key);
    key.Set(AnsiString(kFontSizeValue), kRegDword, modeBytes.data(), kFontSizeBytes);
    // The text and its terminating NUL.
    key.Set(AnsiString(kFolderValue), kRegSz, SaveFolder.c_str(),
            static_cast<uint32_t>(SaveFolder.size() + 1));
    key.Close();
  } catch (const std::bad_alloc&) {
    // As a store that cannot be written: the old one stays.
  }
}
