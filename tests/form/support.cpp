#include "support.h"

#include "services/cp932.h"

SaveBuilder& SaveBuilder::Byte(size_t offset, uint8_t value) {
  bytes_.at(offset) = value;
  return *this;
}

SaveBuilder& SaveBuilder::Word(size_t offset, uint16_t value) {
  bytes_.at(offset) = static_cast<uint8_t>(value & 0xFF);
  bytes_.at(offset + 1) = static_cast<uint8_t>(value >> 8);
  return *this;
}

SaveBuilder& SaveBuilder::Text(size_t offset, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes_.at(offset + i) = static_cast<uint8_t>(bytes[i]);
  return *this;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

FormTest::FormTest() {
  app.SetMessageBoxRunner(&boxes);
  app.SetFileDialogRunner(&dialogs);
}

FormTest::~FormTest() { form.reset(); }

void FormTest::CreateForm() { form = std::make_unique<EditorForm>(app); }

void FormTest::Open(const std::string& path) {
  dialogs.Answer(path);
  form->OpenCommand.UserClick();
}

void FormTest::SaveAs(const std::string& path) {
  dialogs.Answer(path);
  form->SaveAsCommand.UserClick();
}

std::vector<ShownBox> FormTest::TakeBoxes() {
  std::vector<ShownBox> taken;
  taken.swap(boxes.shown);
  return taken;
}

void FormTest::ExpectOneBox(const char* utf8Text) {
  const std::vector<ShownBox> shown = TakeBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, Sjis(utf8Text));
  EXPECT_EQ(shown[0].caption, Sjis("エラー"));
  EXPECT_EQ(shown[0].flags, 0x30u);
}

std::string FormTest::Put(std::string_view name, const std::vector<uint8_t>& bytes) {
  const std::string path = temp.File(name);
  WriteBytes(path, bytes);
  return path;
}
