#pragma once

// Test scaffolding shared by the program's tests: temporary folders, a save-image builder and
// a fixture that builds the main window with scripted dialogs and recorded message boxes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/editor_form.h"
#include "support/fake_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_places.h"
#include "widgets/application.h"
#include "widgets/dialogs.h"

// Builds a save file's bytes: a size, then values at offsets (little-endian words).
class SaveBuilder {
 public:
  explicit SaveBuilder(size_t size = 8192, uint8_t fill = 0) : bytes_(size, fill) {}
  SaveBuilder& Byte(size_t offset, uint8_t value);
  SaveBuilder& Word(size_t offset, uint16_t value);
  SaveBuilder& Text(size_t offset, std::string_view bytes);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// The main window with a fresh application object, scripted dialogs and recorded message
// boxes; the settings store, the Wine prefix and the backups are in a temporary folder.
class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  // Builds the window (runs LoadSettings). Tests that prepare settings first override SetUp.
  void SetUp() override { CreateForm(); }
  void CreateForm();
  // File > Open answered with `path`.
  void Open(const std::string& path);
  // File > Save As answered with `path`.
  void SaveAs(const std::string& path);
  // The message boxes shown so far, and forgets them.
  std::vector<ShownBox> TakeBoxes();
  // Exactly one box was shown since the last look: an error ("エラー", exclamation) saying this.
  void ExpectOneBox(const char* utf8Text);
  // Writes `bytes` as the file `name` in the temporary folder and gives its full path.
  std::string Put(std::string_view name, const std::vector<uint8_t>& bytes);

  TempDir temp;
  const Places places = PlacesUnder(temp.Path());
  TApplication app{places};
  ScriptedDialogs dialogs;
  RecordingMessageBoxes boxes;
  std::unique_ptr<EditorForm> form;
};
